/*
 * Computes where the four panels lie and how the scene is projected and scaled into each.
 * `FrameScene` bounds all vertices to place the perspective eye, projects them through every view
 * to measure their extent, and then derives the scales and centres. A point reaches the picture
 * through `Project` and then the `ToPixels` of the fit with the same index. Views, fits and ranges
 * all follow the order of `Panel`, with the perspective last.
 */
#include "Cameras.h"

#include <algorithm>
#include <cmath>

namespace preview {
namespace {

// The first point replaces the zeros; otherwise the origin would always count as part of the
// scene. Without points the box stays at the origin with no size.
struct Box {
  Vec3 min{0.0, 0.0, 0.0};
  Vec3 max{0.0, 0.0, 0.0};
  bool empty = true;

  void Add(const Vec3& p) {
    if (empty) {
      min = max = p;
      empty = false;
      return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
};

// The two-dimensional counterpart of `Box`, with the same rule for the first point.
struct Range2 {
  double uMin = 0.0, uMax = 0.0, vMin = 0.0, vMax = 0.0;
  bool empty = true;

  void Add(double u, double v) {
    if (empty) {
      uMin = uMax = u;
      vMin = vMax = v;
      empty = false;
      return;
    }
    uMin = std::min(uMin, u);
    uMax = std::max(uMax, u);
    vMin = std::min(vMin, v);
    vMax = std::max(vMax, v);
  }
};

// The largest scale at which `range` fits `width` x `height` pixels; 0 when
// the range has no extent.
double ScaleToFit(const Range2& range, double width, double height) {
  // The tighter direction decides: a range of 4 x 2 in 200 x 150 pixels allows 50 and 75, so the
  // scale is 50. A direction without extent sets no limit.
  const double du = range.uMax - range.uMin;
  const double dv = range.vMax - range.vMin;
  double scale = 0.0;
  if (du > 0.0) scale = width / du;
  if (dv > 0.0) scale = scale > 0.0 ? std::min(scale, height / dv) : height / dv;
  // An extremely small extent can push the division to infinity, which is treated like no extent.
  return std::isfinite(scale) ? scale : 0.0;
}

// The part of a panel the model is fitted into.
void DrawingArea(const Layout& layout, const PixelRect& rect, double& x, double& y, double& w,
                 double& h) {
  x = rect.x + layout.margin;
  y = rect.y + layout.titleBand;
  // At least one pixel, so that margins wider than the panel do not give a negative size.
  w = std::max(1.0, rect.width - 2.0 * layout.margin);
  h = std::max(1.0, rect.height - layout.titleBand - layout.margin);
}

}  // namespace

// A flat view measures depth from the origin, which is enough for sorting. The perspective divides
// by the depth from the eye, so `p` must not lie in the eye's own plane.
Projected Project(const View& view, const Vec3& p) {
  if (!view.perspective) return {Dot(p, view.right), Dot(p, view.up), Dot(p, view.forward)};
  const Vec3 q = p - view.eye;
  const double depth = Dot(q, view.forward);
  return {Dot(q, view.right) / depth, Dot(q, view.up) / depth, depth};
}

// For 1120 x 1120 pixels the font size is 1120 / 56 = 20, the legend 44 high and the title band
// 40. The panel side is min(560, 538) = 538, which makes the margin 32.28.
Layout MakeLayout(int width, int height) {
  Layout layout{};
  layout.width = width;
  layout.height = height;
  layout.fontSize = std::clamp(std::min(width, height) / 56.0, 9.0, 22.0);
  layout.legendHeight = static_cast<int>(std::lround(layout.fontSize * 2.2));
  layout.titleBand = layout.fontSize * 2.0;
  const int panelSide = std::min(width / 2, (height - layout.legendHeight) / 2);
  layout.margin = std::max(8.0, panelSide * 0.06);
  return layout;
}

// The index gives column and row: 3, the perspective, lands in column 1, row 1. Halves are rounded
// down, so two panels never exceed the picture.
PixelRect PanelRect(Panel panel, int width, int height) {
  const Layout layout = MakeLayout(width, height);
  const int index = static_cast<int>(panel);
  const int panelWidth = width / 2;
  const int panelHeight = (height - layout.legendHeight) / 2;
  return PixelRect{(index % 2) * panelWidth, (index / 2) * panelHeight, panelWidth, panelHeight};
}

Framing FrameScene(const AseScene& scene, const Layout& layout) {
  Box box;
  for (const ScenePoint& p : scene.renderObject.vertices) box.Add({p.x, p.y, p.z});
  for (const SceneObject& object : scene.collisionObjects) {
    for (const ScenePoint& p : object.vertices) box.Add({p.x, p.y, p.z});
  }
  const Vec3 centre = (box.min + box.max) * 0.5;
  // Half the box's diagonal: a 2 x 2 x 1 box has diagonal 3 and radius 1.5, which puts the eye 4.8
  // from the centre.
  double radius = std::sqrt(Dot(box.max - box.min, box.max - box.min)) * 0.5;
  // An empty scene or a single point has radius 0, which would put the eye on the centre. The
  // negated comparison also catches NaN.
  if (!(radius > 0.0) || !std::isfinite(radius)) radius = 1.0;

  // Front looks along +y, side along -x, top down -z: each with z or y up
  // and its screen right along a positive axis, none of them mirrored.
  const Vec3 fromCamera = Normalize({1.0, -1.35, 0.85});
  // `fromCamera` runs from the centre towards the eye, so the camera looks the opposite way.
  const Vec3 forward = fromCamera * -1.0;
  const Vec3 right = Normalize(Cross(forward, {0, 0, 1}));
  Framing framing{{
                      {"front (x right, z up)", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, false, {}},
                      {"side (y right, z up)", {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, false, {}},
                      {"top (x right, y up)", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, false, {}},
                      {"perspective", right, Cross(right, forward), forward, true,
                       centre + fromCamera * (radius * 3.2)},
                  },
                  {}};
  const View* views = framing.views;
  Fit* fits = framing.fits;

  auto projectedRange = [&](const View& view) {
    Range2 range;
    auto add = [&](const ScenePoint& p) {
      const Projected q = Project(view, {p.x, p.y, p.z});
      range.Add(q.u, q.v);
    };
    for (const ScenePoint& p : scene.renderObject.vertices) add(p);
    for (const SceneObject& object : scene.collisionObjects) {
      for (const ScenePoint& p : object.vertices) add(p);
    }
    return range;
  };

  double areaX, areaY, areaW, areaH;
  double sharedScale = 0.0;
  Range2 ranges[4];
  // The first pass measures all views, because the shared scale is known only after the three flat
  // ones. If they allow 50, 40 and 60, all three get 40 in the second pass.
  for (int v = 0; v < 4; ++v) {
    ranges[v] = projectedRange(views[v]);
    DrawingArea(layout, PanelRect(static_cast<Panel>(v), layout.width, layout.height), areaX, areaY,
                areaW, areaH);
    const double scale = ScaleToFit(ranges[v], areaW, areaH);
    if (v < 3 && scale > 0.0)
      sharedScale = sharedScale > 0.0 ? std::min(sharedScale, scale) : scale;
    fits[v].scale = scale > 0.0 ? scale : 1.0;
  }
  for (int v = 0; v < 4; ++v) {
    const PixelRect rect = PanelRect(static_cast<Panel>(v), layout.width, layout.height);
    DrawingArea(layout, rect, areaX, areaY, areaW, areaH);
    if (v < 3) fits[v].scale = sharedScale > 0.0 ? sharedScale : 1.0;
    // Maps the middle of the projected range to the middle of the drawing area.
    fits[v].uCentre = (ranges[v].uMin + ranges[v].uMax) * 0.5;
    fits[v].vCentre = (ranges[v].vMin + ranges[v].vMax) * 0.5;
    fits[v].xCentre = areaX + areaW * 0.5;
    fits[v].yCentre = areaY + areaH * 0.5;
  }
  return framing;
}

}  // namespace preview
