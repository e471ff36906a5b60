// png_compare: whether two preview pictures are the same drawing, for the
// test of the Windows command's preview against the Linux command's.
//
// usage: png_compare A.png B.png TOLERANCE [X0,Y0,X1,Y1]...
//
// The two pictures must have the same size, and no pixel outside the boxes
// given (corners inclusive) may differ from its counterpart by more than
// TOLERANCE in any of red, green and blue. The boxes are where the two
// programs' fonts draw the labels. Prints what it found; exit status 0 when
// the pictures match, 1 when they do not, 2 on a bad argument or an
// unreadable picture.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PictureSupport.h"

namespace {

struct Box {
  int x0, y0, x1, y1;
  bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

bool ParseBox(const char* text, Box& box) {
  char end = 0;
  return std::sscanf(text, "%d,%d,%d,%d%c", &box.x0, &box.y0, &box.x1, &box.y1, &end) == 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: png_compare A.png B.png TOLERANCE [X0,Y0,X1,Y1]...\n");
    return 2;
  }
  const int tolerance = std::atoi(argv[3]);
  std::vector<Box> boxes;
  for (int i = 4; i < argc; ++i) {
    Box box{};
    if (!ParseBox(argv[i], box)) {
      std::fprintf(stderr, "png_compare: %s is not a box X0,Y0,X1,Y1\n", argv[i]);
      return 2;
    }
    boxes.push_back(box);
  }
  const picture_support::Picture a = picture_support::LoadPng(argv[1]);
  const picture_support::Picture b = picture_support::LoadPng(argv[2]);
  if (!a.Valid() || !b.Valid()) {
    std::fprintf(stderr, "png_compare: %s cannot be read\n", a.Valid() ? argv[2] : argv[1]);
    return 2;
  }
  if (a.Width() != b.Width() || a.Height() != b.Height()) {
    std::printf("sizes differ: %dx%d and %dx%d\n", a.Width(), a.Height(), b.Width(), b.Height());
    return 1;
  }
  long compared = 0, over = 0;
  int largest = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (std::any_of(boxes.begin(), boxes.end(), [&](const Box& box) { return box.Holds(x, y); }))
        continue;
      ++compared;
      const picture_support::Pixel p = a.At(x, y), q = b.At(x, y);
      const int difference =
          std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      largest = std::max(largest, difference);
      if (difference > tolerance) {
        if (over++ == 0) firstX = x, firstY = y;
      }
    }
  }
  std::printf("%dx%d, %ld pixels compared, largest difference %d, %ld over %d", a.Width(),
              a.Height(), compared, largest, over, tolerance);
  if (over != 0) std::printf(", the first at (%d, %d)", firstX, firstY);
  std::printf("\n");
  return over == 0 ? 0 : 1;
}
