// The preview picture of an exported ASE file: the file read back and drawn
// in four panels (front, side, top, perspective) in the file's axes, z up
// (the panels' places, PanelRect, in Cameras.h).
#ifndef PREVIEW_PREVIEW_H
#define PREVIEW_PREVIEW_H

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

#include "AseScene.h"
#include "Cameras.h"

namespace preview {

enum class TintBy { kSmoothingGroup, kMaterialId };

// Above this many render faces a uniform sample of this many is drawn.
constexpr size_t kDefaultFaceLimit = 300000;

// The sides a picture may have, in pixels.
constexpr int kMinSide = 200;
constexpr int kMaxSide = 8192;

// How to draw a picture. Sides in kMinSide..kMaxSide.
struct PreviewOptions {
  int width = 1200;
  int height = 900;
  TintBy tintBy = TintBy::kSmoothingGroup;
  size_t faceLimit = kDefaultFaceLimit;
};

// The indices of the faces drawn out of `count`: all of them up to `limit`,
// else `limit` of them spread evenly over the whole range, in order.
std::vector<size_t> SampleFaces(size_t count, size_t limit);

// The legend's counts, e.g. "29 vertices, 16 faces, 3 materials, 2 collision
// objects", and the sample when one is drawn.
std::string LegendText(const AseScene& scene, const PreviewOptions& options);

// Draws the picture of `scene`. The caller destroys the surface; a surface
// in an error state (cairo_surface_status) when no picture could be made.
cairo_surface_t* DrawPreview(const AseScene& scene, const PreviewOptions& options);

// Reads the ASE file at `asePath` and writes its picture as a PNG file at
// `pngPath`, which is replaced only once the picture is completely written.
// On failure returns false with the path at fault and the reason.
bool WritePreview(const std::string& asePath, const std::string& pngPath,
                  const PreviewOptions& options, std::string& failedPath, std::string& reason);

}  // namespace preview

#endif  // PREVIEW_PREVIEW_H
