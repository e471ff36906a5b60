// Fixtures built as model descriptions, exported through the export run and
// drawn by the preview; and the pixel questions the tests ask of a picture.
#ifndef TESTS_PREVIEW_PICTURE_SUPPORT_H
#define TESTS_PREVIEW_PICTURE_SUPPORT_H

#include <cairo.h>

#include <functional>
#include <string>

#include "Preview.h"
#include "support/TestSupport.h"

namespace picture_support {

struct HostPoint {
  double x, y, z;
};

// A mesh description (one element of "meshes") of an axis-aligned box in
// host axes. `sharedCorners` gives 8 vertices shared by the 12 triangles;
// otherwise every triangle has 3 vertices of its own, as in a triangle soup.
std::string BoxMesh(const std::string& name, HostPoint centre, HostPoint halfSize,
                    int smoothingGroup, int materialIndex, bool sharedCorners);

// A square of side 2 in the host's z = 0 plane, centred at (x, y, 0).
std::string SquareMesh(const std::string& name, double x, double y, int smoothingGroup,
                       int materialIndex);

// A model description holding `meshes` (joined with commas) and two materials.
std::string Model(const std::string& meshes);

struct Pixel {
  int r, g, b;
};

class Picture {
 public:
  Picture() = default;
  explicit Picture(cairo_surface_t* surface);
  ~Picture();
  Picture(Picture&& other) noexcept;
  Picture& operator=(Picture&&) = delete;
  Picture(const Picture&) = delete;

  bool Valid() const { return surface_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  Pixel At(int x, int y) const;

 private:
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0, height_ = 0;
};

// Loads a PNG file; an invalid picture when it cannot be read.
Picture LoadPng(const std::string& path);

// Exports `description` to an ASE file in `dir` and draws its preview; an
// invalid picture (with the reason added as a test failure) on any failure.
Picture ExportAndDraw(const std::string& description, const preview::PreviewOptions& options,
                      const testing_support::TempDir& dir);

struct Region {
  int minX = 0, minY = 0, maxX = -1, maxY = -1;
  long count = 0;
  bool Empty() const { return count == 0; }
  int Width() const { return maxX - minX + 1; }
  int Height() const { return maxY - minY + 1; }
  double CentreX() const { return (minX + maxX) * 0.5; }
  double CentreY() const { return (minY + maxY) * 0.5; }
};

// The bounding box and number of the pixels of `rect` that `test` accepts.
Region Find(const Picture& picture, const preview::PixelRect& rect,
            const std::function<bool(const Pixel&)>& test);

bool IsCollisionRed(const Pixel& p);
// A neutral grey darker than the background: an untinted face.
bool IsUntintedGrey(const Pixel& p);

}  // namespace picture_support

#endif  // TESTS_PREVIEW_PICTURE_SUPPORT_H
