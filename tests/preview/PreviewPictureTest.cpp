// The preview as a user reads it, checked by its pixels: where the collision
// outline lies against the mesh, which tints the faces get, and which way up
// the model stands.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "PictureSupport.h"
#include "Preview.h"

namespace {

using picture_support::BoxMesh;
using picture_support::ExportAndDraw;
using picture_support::Find;
using picture_support::HostPoint;
using picture_support::IsCollisionRed;
using picture_support::IsUntintedGrey;
using picture_support::Model;
using picture_support::Picture;
using picture_support::Pixel;
using picture_support::Region;
using picture_support::SquareMesh;
using preview::Panel;
using preview::PanelRect;
using preview::PreviewOptions;
using preview::TintBy;
using testing_support::TempDir;

constexpr Panel kAllPanels[] = {Panel::kFront, Panel::kSide, Panel::kTop, Panel::kPerspective};
constexpr const char* kPanelNames[] = {"front", "side", "top", "perspective"};

// A grey cube (no smoothing group) of side 2 away from the origin, inside a
// collision box of side 3 around the same centre whose triangles do not
// share their corners.
std::string CubeInCollisionBox() {
  const HostPoint centre{3.0, 1.0, -2.0};
  return Model(BoxMesh("Cube", centre, {1, 1, 1}, 0, 0, true) + ", " +
               BoxMesh("MCDBX_Cube", centre, {1.5, 1.5, 1.5}, 0, 0, false));
}

TEST(PreviewPicture, CollisionBoxOutlinesTheCubeInEveryPanel) {
  TempDir dir;
  const PreviewOptions options;
  const Picture picture = ExportAndDraw(CubeInCollisionBox(), options, dir);
  ASSERT_TRUE(picture.Valid());
  ASSERT_EQ(picture.Width(), 1200);
  ASSERT_EQ(picture.Height(), 900);

  for (const Panel panel : kAllPanels) {
    SCOPED_TRACE(kPanelNames[static_cast<int>(panel)]);
    const preview::PixelRect rect = PanelRect(panel, picture.Width(), picture.Height());
    const Region grey = Find(picture, rect, IsUntintedGrey);
    const Region red = Find(picture, rect, IsCollisionRed);
    ASSERT_GT(grey.count, 2000);
    ASSERT_GT(red.count, 200);
    // The outline lies around the cube, not beside it.
    EXPECT_LT(red.minX, grey.minX);
    EXPECT_GT(red.maxX, grey.maxX);
    EXPECT_LT(red.minY, grey.minY);
    EXPECT_GT(red.maxY, grey.maxY);
    if (panel == Panel::kPerspective) continue;

    // Seen square on, the box is the cube at one and a half times its size,
    // on the same centre, and nothing red crosses the cube: no diagonal of a
    // side and no edge of the box's far side inside it.
    EXPECT_NEAR(red.Width(), 1.5 * grey.Width(), 4.0);
    EXPECT_NEAR(red.Height(), 1.5 * grey.Height(), 4.0);
    EXPECT_NEAR(red.CentreX(), grey.CentreX(), 1.5);
    EXPECT_NEAR(red.CentreY(), grey.CentreY(), 1.5);
    const preview::PixelRect inside{grey.minX + 2, grey.minY + 2, grey.Width() - 4,
                                    grey.Height() - 4};
    EXPECT_EQ(Find(picture, inside, IsCollisionRed).count, 0);
    // The cube's square is filled: grey all over inside it.
    EXPECT_GT(Find(picture, inside, IsUntintedGrey).count, 0.97 * inside.width * inside.height);
  }
}

// The colours covering more than `minimum` pixels of the front panel, the
// background left out.
std::map<long, long> LargeColours(const Picture& picture, long minimum) {
  const preview::PixelRect rect = PanelRect(Panel::kFront, picture.Width(), picture.Height());
  // The panel's top right corner is always empty.
  const Pixel background = picture.At(rect.x + rect.width - 3, rect.y + 3);
  std::map<long, long> counts;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      const Pixel p = picture.At(x, y);
      if (p.r == background.r && p.g == background.g && p.b == background.b) continue;
      ++counts[(p.r << 16) | (p.g << 8) | p.b];
    }
  }
  std::map<long, long> large;
  for (const auto& [colour, count] : counts) {
    if (count > minimum) large[colour] = count;
  }
  return large;
}

TEST(PreviewPicture, FacesAreTintedBySmoothingGroupOrMaterial) {
  struct Case {
    const char* what;
    TintBy tintBy;
    int groups[2];
    int materials[2];
    size_t tints;
  };
  const Case cases[] = {
      {"two smoothing groups", TintBy::kSmoothingGroup, {1, 2}, {0, 0}, 2},
      {"one group over two materials", TintBy::kSmoothingGroup, {3, 3}, {0, 1}, 1},
      {"grouped and ungrouped", TintBy::kSmoothingGroup, {0, 5}, {0, 0}, 2},
      {"two groups, one material", TintBy::kMaterialId, {1, 2}, {0, 0}, 1},
      {"two materials", TintBy::kMaterialId, {1, 1}, {0, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PreviewOptions options;
    options.tintBy = c.tintBy;
    // Two squares side by side, facing the front view.
    const Picture picture =
        ExportAndDraw(Model(SquareMesh("Left", -1, 0, c.groups[0], c.materials[0]) + ", " +
                            SquareMesh("Right", 1, 0, c.groups[1], c.materials[1])),
                      options, dir);
    ASSERT_TRUE(picture.Valid());
    const std::map<long, long> tints = LargeColours(picture, 5000);
    EXPECT_EQ(tints.size(), c.tints);
    if (tints.size() == 2) {
      const long a = tints.begin()->first;
      const long b = tints.rbegin()->first;
      const int distance = std::abs(int((a >> 16) & 0xff) - int((b >> 16) & 0xff)) +
                           std::abs(int((a >> 8) & 0xff) - int((b >> 8) & 0xff)) +
                           std::abs(int(a & 0xff) - int(b & 0xff));
      EXPECT_GT(distance, 60) << "tints too alike to tell apart";
    }
  }
}

enum class Shape { kWide, kTall, kSquare };

Shape ShapeOf(const Region& r) {
  if (r.Width() > 3 * r.Height()) return Shape::kWide;
  if (r.Height() > 3 * r.Width()) return Shape::kTall;
  return Shape::kSquare;
}

TEST(PreviewPicture, ModelStandsInTheFileAxesWithZUp) {
  // A long bar along one host axis, seen in the three flat panels. Host y
  // becomes the file's z, so a bar along host y stands upright in front.
  struct Case {
    const char* hostAxis;
    HostPoint halfSize;
    Shape front, side, top;
  };
  const Case cases[] = {
      {"x", {2.0, 0.2, 0.2}, Shape::kWide, Shape::kSquare, Shape::kWide},
      {"y", {0.2, 2.0, 0.2}, Shape::kTall, Shape::kTall, Shape::kSquare},
      {"z", {0.2, 0.2, 2.0}, Shape::kSquare, Shape::kWide, Shape::kTall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("bar along host ") + c.hostAxis);
    TempDir dir;
    const Picture picture =
        ExportAndDraw(Model(BoxMesh("Bar", {0, 0, 0}, c.halfSize, 0, 0, true)), {}, dir);
    ASSERT_TRUE(picture.Valid());
    const Shape expected[3] = {c.front, c.side, c.top};
    for (int p = 0; p < 3; ++p) {
      SCOPED_TRACE(kPanelNames[p]);
      const Region bar = Find(picture, PanelRect(kAllPanels[p], picture.Width(), picture.Height()),
                              IsUntintedGrey);
      ASSERT_GT(bar.count, 100);
      EXPECT_EQ(ShapeOf(bar), expected[p]) << bar.Width() << " x " << bar.Height();
    }
  }
}

TEST(PreviewPicture, NoPanelIsMirrored) {
  // A grey block at the origin and a tinted marker beside it along a host
  // axis. The file's x is minus host x and its y is host z; every panel has a
  // positive axis to its right, so the marker shows where the file puts it.
  struct Case {
    const char* where;
    HostPoint markerCentre;
    Panel panel;
    int dx, dy;  // the marker's side of the block on screen: -1, 0 or 1, up is -1
  };
  const Case cases[] = {
      {"host +x, front", {3, 0, 0}, Panel::kFront, -1, 0},
      {"host +x, top", {3, 0, 0}, Panel::kTop, -1, 0},
      {"host +y, side", {0, 3, 0}, Panel::kSide, 0, -1},
      {"host +z, side", {0, 0, 3}, Panel::kSide, 1, 0},
      {"host +z, top", {0, 0, 3}, Panel::kTop, 0, -1},
  };
  auto isTinted = [](const Pixel& p) {
    return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 40 && !IsCollisionRed(p);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TempDir dir;
    const Picture picture =
        ExportAndDraw(Model(BoxMesh("Block", {0, 0, 0}, {1, 1, 1}, 0, 0, true) + ", " +
                            BoxMesh("Marker", c.markerCentre, {0.5, 0.5, 0.5}, 1, 0, true)),
                      {}, dir);
    ASSERT_TRUE(picture.Valid());
    const preview::PixelRect rect = PanelRect(c.panel, picture.Width(), picture.Height());
    const Region block = Find(picture, rect, IsUntintedGrey);
    // Leaves out the axis cross in the panel's lower left corner.
    const preview::PixelRect upper{rect.x, rect.y, rect.width, rect.height * 3 / 4};
    const Region marker = Find(picture, upper, isTinted);
    ASSERT_GT(block.count, 100);
    ASSERT_GT(marker.count, 100);
    const double dx = marker.CentreX() - block.CentreX();
    const double dy = marker.CentreY() - block.CentreY();
    EXPECT_EQ((dx > 10) - (dx < -10), c.dx) << dx;
    EXPECT_EQ((dy > 10) - (dy < -10), c.dy) << dy;
  }
}

TEST(PreviewPicture, NearerFacesHideFartherOnes) {
  // A small tinted plate in front of a large grey one, seen from the front
  // (host z is the file's y, and the front view looks along +y), in either
  // order in the file.
  const std::string farPlate = BoxMesh("Far", {0, 0, 1}, {2, 2, 0.05}, 0, 0, true);
  const std::string nearPlate = BoxMesh("Near", {0, 0, -1}, {0.8, 0.8, 0.05}, 1, 0, true);
  for (const std::string& meshes : {farPlate + ", " + nearPlate, nearPlate + ", " + farPlate}) {
    TempDir dir;
    const Picture picture = ExportAndDraw(Model(meshes), {}, dir);
    ASSERT_TRUE(picture.Valid());
    const Region plate =
        Find(picture, PanelRect(Panel::kFront, picture.Width(), picture.Height()), IsUntintedGrey);
    ASSERT_GT(plate.count, 1000);
    const Pixel centre =
        picture.At(static_cast<int>(plate.CentreX()), static_cast<int>(plate.CentreY()));
    EXPECT_FALSE(IsUntintedGrey(centre)) << centre.r << " " << centre.g << " " << centre.b;
    // The grey plate still shows all around the small one.
    EXPECT_GT(plate.count, 0.7 * plate.Width() * plate.Height());
  }
}

}  // namespace
