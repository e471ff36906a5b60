// The four cameras of the picture (front, side, top, perspective), the panels
// they fill and the fitting of the scene into each: pure geometry, without
// any drawing.
#ifndef PREVIEW_CAMERAS_H
#define PREVIEW_CAMERAS_H

#include "AseScene.h"
#include "SceneGeometry.h"

namespace preview {

enum class Panel { kFront, kSide, kTop, kPerspective };

struct PixelRect {
  int x, y, width, height;
};

// A camera: the screen's right and up, the direction it looks in and, for a
// perspective, where it stands.
struct View {
  const char* title;
  Vec3 right, up, forward;
  bool perspective;
  Vec3 eye;
};

struct Projected {
  double u, v;   // right and up, before fitting into the panel
  double depth;  // grows away from the camera
};

// Where `p` lies on the screen of `view`.
Projected Project(const View& view, const Vec3& p);

// Screen placement of one panel: projected (u, v) to pixels.
struct Fit {
  double scale = 1.0;
  double uCentre = 0.0, vCentre = 0.0;
  double xCentre = 0.0, yCentre = 0.0;

  void ToPixels(const Projected& p, double& x, double& y) const {
    x = xCentre + (p.u - uCentre) * scale;
    y = yCentre - (p.v - vCentre) * scale;
  }
};

// The sizes in a picture of `width` x `height` pixels: the text, the legend
// strip at the bottom, each panel's title band and margin.
struct Layout {
  int width, height;
  double fontSize;
  int legendHeight;
  double titleBand, margin;
};

Layout MakeLayout(int width, int height);

// Where a panel lies in a picture of the given size: front top left, side top
// right, top bottom left, perspective bottom right, above the legend strip.
PixelRect PanelRect(Panel panel, int width, int height);

// The camera and the fit of each panel, in the order of Panel.
struct Framing {
  View views[4];
  Fit fits[4];
};

// Frames `scene` (its render object and its collision objects, so that a
// hull beside the mesh stays in view) in the panels of `layout`. The three
// flat views share one scale, so sizes compare across them.
Framing FrameScene(const AseScene& scene, const Layout& layout);

}  // namespace preview

#endif  // PREVIEW_CAMERAS_H
