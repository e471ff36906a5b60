/*
 * Turns a scene file into a PNG picture with four panels and a legend, drawn with cairo.
 * `WritePreview` loads the scene, has `DrawPreview` paint an image surface, and streams the
 * encoded picture through `WriteToOutputFile` into a file that is committed only when everything
 * succeeded. `DrawPreview` picks the faces, computes the outlines and the framing once, and passes
 * them to `DrawPanel` for each view. The legend works from the same face list and tint setting, so
 * its swatches match the colours in the panels.
 */
#include "Preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <set>
#include <unordered_map>
#include <utility>

#include "Cameras.h"
#include "Counted.h"
#include "OutlineEdges.h"
#include "OutputFile.h"
#include "SceneGeometry.h"

namespace preview {
namespace {

// Components run from 0 to 1, as cairo expects them.
struct Rgb {
  double r, g, b;
};

// Collision red is the one saturated red in the picture: face tints keep
// their hues between orange and magenta, and untinted faces are grey.
constexpr Rgb kBackground{0.91, 0.93, 0.96};
constexpr Rgb kLegendBackground{0.84, 0.87, 0.92};
constexpr Rgb kFrame{0.68, 0.72, 0.80};
constexpr Rgb kText{0.16, 0.19, 0.28};
constexpr Rgb kCollision{0.88, 0.03, 0.08};
constexpr Rgb kUntinted{0.80, 0.80, 0.80};
constexpr Rgb kAxisColours[3] = {{0.85, 0.45, 0.0}, {0.12, 0.58, 0.20}, {0.15, 0.35, 0.85}};
constexpr const char* kAxisNames[3] = {"x", "y", "z"};

void SetColour(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The hue must not be negative, as `fmod` keeps the sign. Hue 90 with saturation 0.5 and value
// 0.92 gives h = 1.5, sector 1 and f = 0.5, hence {0.69, 0.92, 0.46}.
Rgb FromHsv(double hueDegrees, double saturation, double value) {
  const double h = std::fmod(hueDegrees, 360.0) / 60.0;
  const int sector = static_cast<int>(h);
  const double f = h - sector;
  const double p = value * (1.0 - saturation);
  const double q = value * (1.0 - saturation * f);
  const double t = value * (1.0 - saturation * (1.0 - f));
  switch (sector) {
    case 0:
      return {value, t, p};
    case 1:
      return {q, value, p};
    case 2:
      return {p, value, t};
    case 3:
      return {p, q, value};
    case 4:
      return {t, p, value};
    default:
      return {value, p, q};
  }
}

// Neighbouring keys get hues far apart (steps of the golden ratio), all
// within 40..320 degrees so that none reads as collision red.
Rgb PaletteColour(int key) {
  // Key 1 gives a step of 0.618 and a hue of about 213; key 2 wraps from 1.236 to 0.236 and gives
  // about 106. Keys must not be negative, or the hue would leave the range; `TintColour` sees to
  // that.
  const double step = std::fmod(key * 0.6180339887498949, 1.0);
  return FromHsv(40.0 + step * 280.0, 0.5, 0.92);
}

// The key a face is tinted by; negative for an untinted face (smoothing group
// 0, or no material).
int TintKey(const SceneFace& face, TintBy tintBy) {
  // Material id 0 is a real material and gets a colour, unlike smoothing group 0.
  if (tintBy == TintBy::kMaterialId) return face.materialId < 0 ? -1 : face.materialId;
  return face.smoothingGroup == 0 ? -1 : face.smoothingGroup;
}

Rgb TintColour(int key) { return key < 0 ? kUntinted : PaletteColour(key); }

// (x, y) is the left end of the text's baseline, not its top corner.
void DrawText(cairo_t* cr, double x, double y, const std::string& text) {
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

double TextWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  // The advance, unlike the inked width, includes the spacing after the text, so the next item can
  // be placed from it.
  return extents.x_advance;
}

// A small cross of the file's axes at (x, y), seen as `view` sees them. An
// axis along the line of sight shows as a circle, with a dot when it points
// at the viewer and a cross when it points away.
void DrawAxisCross(cairo_t* cr, const View& view, double x, double y, double length,
                   double fontSize) {
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // A backdrop keeps the cross legible where the model runs under it.
  double left = x - length * 0.3 - fontSize, right = x + length * 0.3;
  // Starts with room for the circle at the centre and its label below left; the loop then widens
  // the box to every tip with its letter.
  double top = y - length * 0.3, bottom = y + length * 0.3 + fontSize * 0.6;
  for (const Vec3& axis : axes) {
    const double tipX = x + Dot(axis, view.right) * length;
    const double tipY = y - Dot(axis, view.up) * length;
    left = std::min(left, tipX - fontSize);
    right = std::max(right, tipX + fontSize);
    top = std::min(top, tipY - fontSize);
    bottom = std::max(bottom, tipY + fontSize);
  }
  cairo_set_source_rgba(cr, kBackground.r, kBackground.g, kBackground.b, 0.85);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_fill(cr);

  cairo_set_font_size(cr, fontSize * 0.85);
  cairo_set_line_width(cr, std::max(1.5, length / 22.0));
  for (int a = 0; a < 3; ++a) {
    const double dx = Dot(axes[a], view.right);
    // Pixel rows grow downward, so the up component changes sign.
    const double dy = -Dot(axes[a], view.up);
    // `forward` points away from the viewer, so an axis against it comes out positive. In the top
    // view, looking down -z, the z axis gives 1 and gets the dot; in the front view y gives -1 and
    // gets the cross.
    const double towardViewer = -Dot(axes[a], view.forward);
    SetColour(cr, kAxisColours[a]);
    // The length of a unit axis on screen: 1 when it lies across the line of sight, 0 when it runs
    // along it.
    if (std::hypot(dx, dy) < 0.2) {
      const double r = length * 0.16;
      // Drawing a label leaves a current point behind; without a new sub-path cairo would join it
      // to the start of the arc.
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, r, 0.0, 2.0 * std::numbers::pi);
      cairo_stroke(cr);
      if (towardViewer > 0.0) {
        cairo_arc(cr, x, y, r * 0.3, 0.0, 2.0 * std::numbers::pi);
        cairo_fill(cr);
      } else {
        const double d = r * 0.62;
        cairo_move_to(cr, x - d, y - d);
        cairo_line_to(cr, x + d, y + d);
        cairo_move_to(cr, x - d, y + d);
        cairo_line_to(cr, x + d, y - d);
        cairo_stroke(cr);
      }
      DrawText(cr, x - r - fontSize * 0.7, y + r + fontSize * 0.6, kAxisNames[a]);
      continue;
    }
    const double tipX = x + dx * length;
    const double tipY = y + dy * length;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, tipX, tipY);
    cairo_stroke(cr);
    const double norm = std::hypot(dx, dy);
    // Pushes the letter past the tip along the axis, then left and down a little, because text is
    // placed by its left baseline end and not by its middle.
    const double labelX = tipX + dx / norm * fontSize * 0.6 - fontSize * 0.25;
    const double labelY = tipY + dy / norm * fontSize * 0.6 + fontSize * 0.3;
    DrawText(cr, labelX, labelY, kAxisNames[a]);
  }
}

// Moves every edge of a screen triangle outward by half a pixel, so that
// neighbours overlap and no background shows through the antialiased seam
// between them (a stroke would do the same at many times the cost). The
// triangle is scaled about its incentre, which lies as far from each edge;
// no corner moves by more than a pixel and a half, so slivers keep their shape.
void GrowTriangle(double (&x)[3], double (&y)[3]) {
  constexpr double kGrowth = 0.5;
  constexpr double kLongestMove = 1.5;
  double side[3];
  for (int c = 0; c < 3; ++c) {
    // `side[c]` is the length of the edge opposite corner c, the weight that corner needs in the
    // incentre below.
    side[c] = std::hypot(x[(c + 1) % 3] - x[(c + 2) % 3], y[(c + 1) % 3] - y[(c + 2) % 3]);
  }
  const double perimeter = side[0] + side[1] + side[2];
  // The cross product's sign depends on the winding, and either winding may appear on screen.
  const double twiceArea = std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
  // A triangle collapsed to a line or point has no incircle and stays as it is; this also keeps
  // the divisions below from dividing by zero.
  if (!(perimeter > 0.0) || !(twiceArea > 0.0)) return;
  const double inX = (side[0] * x[0] + side[1] * x[1] + side[2] * x[2]) / perimeter;
  const double inY = (side[0] * y[0] + side[1] * y[1] + side[2] * y[2]) / perimeter;
  // For a 3-4-5 triangle this is 12 / 12 = 1. Growth by half a pixel would be 0.5, but the
  // farthest corner lies 3.16 away and may move only 1.5, so the growth becomes 0.47.
  const double inRadius = twiceArea / perimeter;
  double farthest = 0.0;
  for (int c = 0; c < 3; ++c) farthest = std::max(farthest, std::hypot(x[c] - inX, y[c] - inY));
  const double growth = std::min(kGrowth / inRadius, kLongestMove / farthest);
  for (int c = 0; c < 3; ++c) {
    x[c] = inX + (x[c] - inX) * (1.0 + growth);
    y[c] = inY + (y[c] - inY) * (1.0 + growth);
  }
}

// One entry of the paint order: the depth to sort by and the index into the render object's faces.
struct DrawFace {
  double depth;
  size_t face;
};

// Visibility comes from paint order alone: background, faces from far to near, outlines, title,
// axis cross. Moving a step changes what covers what.
void DrawPanel(cairo_t* cr, const Layout& layout, const PixelRect& rect, const View& view,
               const Fit& fit, const AseScene& scene, const std::vector<size_t>& faces,
               const std::vector<std::vector<std::pair<Vec3, Vec3>>>& outlines,
               const PreviewOptions& options) {
  // The clip holds until the matching restore and keeps everything in between inside the panel.
  cairo_save(cr);
  cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
  cairo_clip(cr);
  SetColour(cr, kBackground);
  cairo_paint(cr);

  // Faces far to near, each flat: lit from the upper left, on either side.
  const SceneObject& render = scene.renderObject;
  std::vector<DrawFace> order;
  order.reserve(faces.size());
  for (const size_t f : faces) {
    const SceneFace& face = render.faces[f];
    const Vec3 centre =
        (At(render, face.corners[0]) + At(render, face.corners[1]) + At(render, face.corners[2])) *
        (1.0 / 3.0);
    // A face is sorted by the depth of its centre, one value for the whole triangle.
    order.push_back({Project(view, centre).depth, f});
  }
  // Faces at equal depth keep their order in the file, so the same scene gives the same picture.
  std::stable_sort(order.begin(), order.end(),
                   [](const DrawFace& a, const DrawFace& b) { return a.depth > b.depth; });
  const Vec3 light = Normalize({-0.35, 0.55, 0.76});  // screen right, up, toward the viewer
  for (const DrawFace& item : order) {
    const SceneFace& face = render.faces[item.face];
    const Vec3 normal = FaceNormal(render, face);
    Vec3 sight = view.forward;
    double x[3], y[3];
    for (int c = 0; c < 3; ++c) {
      const Vec3 p = At(render, face.corners[c]);
      fit.ToPixels(Project(view, p), x[c], y[c]);
    }
    // In perspective the line of sight differs from face to face; the flat views share `forward`.
    if (view.perspective) sight = Normalize(At(render, face.corners[0]) - view.eye);
    // A face seen edge on covers nothing; grown for the seams, it would show as a line.
    if (std::fabs(Dot(normal, sight)) < 0.02) continue;
    // The normal in screen terms (right, up, toward the viewer), so the light stays at the upper
    // left in every panel.
    const Vec3 onScreen{Dot(normal, view.right), Dot(normal, view.up), -Dot(normal, view.forward)};
    // Ranges from 0.55 to 1 for a unit normal. The absolute value lights both sides alike, so the
    // winding of a face does not matter.
    const double shade = 0.55 + 0.45 * std::fabs(Dot(onScreen, light));
    const Rgb tint = TintColour(TintKey(face, options.tintBy));
    cairo_set_source_rgb(cr, tint.r * shade, tint.g * shade, tint.b * shade);
    // Works in pixels, so it has to follow the projection.
    GrowTriangle(x, y);
    cairo_move_to(cr, x[0], y[0]);
    cairo_line_to(cr, x[1], y[1]);
    cairo_line_to(cr, x[2], y[2]);
    cairo_close_path(cr);
    cairo_fill(cr);
  }

  // Collision outlines over everything.
  SetColour(cr, kCollision);
  cairo_set_line_width(cr, std::max(1.6, std::min(layout.width, layout.height) / 560.0));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // All edges are gathered in one path and stroked together after the loops; each `move_to` starts
  // a separate piece.
  for (const auto& outline : outlines) {
    for (const auto& edge : outline) {
      double x0, y0, x1, y1;
      fit.ToPixels(Project(view, edge.first), x0, y0);
      fit.ToPixels(Project(view, edge.second), x1, y1);
      cairo_move_to(cr, x0, y0);
      cairo_line_to(cr, x1, y1);
    }
  }
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);

  SetColour(cr, kText);
  cairo_set_font_size(cr, layout.fontSize);
  DrawText(cr, rect.x + layout.margin * 0.6, rect.y + layout.fontSize * 1.35, view.title);

  // Eight percent of the panel's shorter side, within limits: 32 pixels for a side of 400.
  const double crossLength = std::clamp(std::min(rect.width, rect.height) * 0.08, 16.0, 64.0);
  DrawAxisCross(cr, view, rect.x + layout.margin * 0.6 + crossLength * 0.35 + layout.fontSize * 0.5,
                rect.y + rect.height - layout.margin * 0.6 - crossLength * 0.35, crossLength,
                layout.fontSize);
  cairo_restore(cr);

  // Drawn after the restore, outside the clip and over the panel's rim. The half pixel centres the
  // one-pixel line on a row of pixels, which keeps it sharp.
  SetColour(cr, kFrame);
  cairo_set_line_width(cr, 1.0);
  cairo_rectangle(cr, rect.x + 0.5, rect.y + 0.5, rect.width - 1.0, rect.height - 1.0);
  cairo_stroke(cr);
}

void DrawLegend(cairo_t* cr, const Layout& layout, const AseScene& scene,
                const std::vector<size_t>& faces, const PreviewOptions& options) {
  const double top = layout.height - layout.legendHeight;
  SetColour(cr, kLegendBackground);
  cairo_rectangle(cr, 0, top, layout.width, layout.legendHeight);
  cairo_fill(cr);

  cairo_set_font_size(cr, layout.fontSize);
  const double baseline = top + layout.legendHeight * 0.5 + layout.fontSize * 0.36;
  double x = layout.fontSize * 0.8;
  SetColour(cr, kText);
  std::string text = LegendText(scene, options);
  // Without faces there are no keys to explain, so the sentence just ends.
  if (faces.empty()) {
    DrawText(cr, x, baseline, text + ".");
    return;
  }
  text += options.tintBy == TintBy::kMaterialId ? ".  Material ids:" : ".  Smoothing groups:";
  DrawText(cr, x, baseline, text);
  x += TextWidth(cr, text) + layout.fontSize * 0.6;

  // One swatch per key drawn, untinted first.
  std::set<int> keys;
  // The set drops duplicates and sorts upward, which puts a negative material id or smoothing
  // group 0 ahead of the tinted keys.
  for (const size_t f : faces) {
    const SceneFace& face = scene.renderObject.faces[f];
    keys.insert(options.tintBy == TintBy::kMaterialId ? face.materialId : face.smoothingGroup);
  }
  constexpr size_t kMostSwatches = 16;
  size_t shown = 0;
  const double side = layout.fontSize * 0.9;
  for (const int key : keys) {
    const std::string label = key < 0 ? "none" : std::to_string(key);
    // Must match the steps by which `x` advances below, or the test for remaining room goes wrong.
    const double swatchWidth = side + layout.fontSize * 0.25 + TextWidth(cr, label);
    // The two font sizes held back at the right leave space for the dots.
    if (shown == kMostSwatches || x + swatchWidth > layout.width - layout.fontSize * 2.0) {
      SetColour(cr, kText);
      DrawText(cr, x, baseline, "...");
      break;
    }
    ++shown;
    // Follows the same rule as `TintKey`; the two must change together, or swatches and faces
    // would differ in colour. Smoothing group 0 keeps its label "0" but gets the grey swatch.
    const int tintKey =
        options.tintBy == TintBy::kMaterialId ? (key < 0 ? -1 : key) : (key == 0 ? -1 : key);
    SetColour(cr, TintColour(tintKey));
    cairo_rectangle(cr, x, baseline - side * 0.9, side, side);
    cairo_fill(cr);
    x += side + layout.fontSize * 0.25;
    SetColour(cr, kText);
    DrawText(cr, x, baseline, label);
    x += TextWidth(cr, label) + layout.fontSize * 0.7;
  }
}

// Called by cairo with successive pieces of the PNG data; `closure` is the `OutputFile` that
// `WritePreview` passes in. Any status but success makes cairo stop and return an error.
cairo_status_t WriteToOutputFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* file = static_cast<ase::OutputFile*>(closure);
  return file->Write(reinterpret_cast<const char*>(data), length) ? CAIRO_STATUS_SUCCESS
                                                                  : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

// Indices are spread evenly and rise strictly: 10 faces with a limit of 4 give 0, 2, 5 and 7. When
// nothing is to be drawn the loop does not run, so there is no division by zero.
std::vector<size_t> SampleFaces(size_t count, size_t limit) {
  const size_t drawn = count <= limit ? count : limit;
  std::vector<size_t> faces(drawn);
  for (size_t i = 0; i < drawn; ++i) {
    // Multiplies in 64 bits before dividing; dividing first would lose the fractions that spread
    // the sample.
    faces[i] = static_cast<size_t>(static_cast<uint64_t>(i) * count / drawn);
  }
  return faces;
}

// The cast of the material count relies on it not being negative, which `ReadAseScene` enforces
// for scenes it accepts.
std::string LegendText(const AseScene& scene, const PreviewOptions& options) {
  const SceneObject& render = scene.renderObject;
  std::string text =
      common::Counted(render.vertices.size(), "vertex", "vertices") + ", " +
      common::Counted(render.faces.size(), "face", "faces") + ", " +
      common::Counted(static_cast<size_t>(scene.materialCount), "material", "materials") + ", " +
      common::Counted(scene.collisionObjects.size(), "collision object", "collision objects");
  // The same condition under which `SampleFaces` leaves faces out.
  if (render.faces.size() > options.faceLimit) {
    text += "; a uniform sample of " + std::to_string(options.faceLimit) + " faces drawn";
  }
  return text;
}

// The caller owns the returned surface, must check its status before use, and must destroy it even
// when it carries an error.
cairo_surface_t* DrawPreview(const AseScene& scene, const PreviewOptions& options) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, options.width, options.height);
  // Cairo reports failure through a surface in an error state, not a null pointer, so it can be
  // handed back as it is.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  const Layout layout = MakeLayout(options.width, options.height);
  const std::vector<size_t> faces = SampleFaces(scene.renderObject.faces.size(), options.faceLimit);
  std::vector<std::vector<std::pair<Vec3, Vec3>>> outlines;
  // Outlines do not depend on the view, so they are computed once for all four panels.
  for (const SceneObject& object : scene.collisionObjects) outlines.push_back(OutlineEdges(object));

  // Everything drawn decides the framing, so a hull beside the mesh stays in view.
  const Framing framing = FrameScene(scene, layout);
  for (int v = 0; v < 4; ++v) {
    const PixelRect rect = PanelRect(static_cast<Panel>(v), options.width, options.height);
    DrawPanel(cr, layout, rect, framing.views[v], framing.fits[v], scene, faces, outlines, options);
  }
  DrawLegend(cr, layout, scene, faces, options);

  cairo_destroy(cr);
  // Completes any pending drawing, so that the pixels can be read directly.
  cairo_surface_flush(surface);
  return surface;
}

// On failure `failedPath` is the file concerned: the scene file if it could not be loaded,
// otherwise the picture.
bool WritePreview(const std::string& asePath, const std::string& pngPath,
                  const PreviewOptions& options, std::string& failedPath, std::string& reason) {
  AseScene scene;
  std::string error;
  if (!LoadAseScene(asePath, scene, error)) {
    failedPath = asePath;
    reason = "no preview: " + error;
    return false;
  }
  cairo_surface_t* surface = DrawPreview(scene, options);
  cairo_status_t status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    failedPath = pngPath;
    reason = std::string("the preview could not be drawn (") + cairo_status_to_string(status) + ")";
    return false;
  }
  ase::OutputFile file;
  // If opening fails, `status` still says success, so the message below does not blame cairo.
  bool written = file.Open(pngPath.c_str());
  if (written) {
    status = cairo_surface_write_to_png_stream(surface, WriteToOutputFile, &file);
    // The file is committed only after cairo has delivered the whole picture.
    written = status == CAIRO_STATUS_SUCCESS && file.Commit();
  }
  cairo_surface_destroy(surface);
  if (written) return true;
  failedPath = pngPath;
  reason = "the preview could not be written";
  // The file's own reason comes first because it is more specific: after a failed write cairo
  // knows only the status the callback returned. The cairo status serves when the file has nothing
  // to report.
  if (file.Reason()[0] != '\0') {
    reason += std::string(" (") + file.Reason() + ")";
  } else if (status != CAIRO_STATUS_SUCCESS) {
    reason += std::string(" (") + cairo_status_to_string(status) + ")";
  }
  return false;
}

}  // namespace preview
