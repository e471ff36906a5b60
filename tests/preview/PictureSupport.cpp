/*
 * Builds model descriptions as JSON text, runs them through the export and the preview, and
 * answers questions about the pixels that come out. The text grows from the inside out: vertices
 * and triangles are joined into a mesh, meshes into a model. ExportAndDraw parses that model,
 * writes it as an ASE file, draws the file to a PNG and loads the PNG as a Picture, which Find
 * then searches with a pixel test. A failure on the way is recorded as a test failure and yields
 * an invalid Picture, so callers check Valid() before reading pixels.
 */
#include "PictureSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "AseExport.h"
#include "ModelDescription.h"

namespace picture_support {

namespace {

std::string Vertex(double x, double y, double z) {
  std::ostringstream text;
  text << "{\"position\": [" << x << ", " << y << ", " << z << "]}";
  return text.str();
}

std::string Triangle(int a, int b, int c, int smoothingGroup) {
  std::ostringstream text;
  text << "{\"corners\": [" << a << ", " << b << ", " << c
       << "], \"smoothingGroup\": " << smoothingGroup << "}";
  return text.str();
}

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  // The separator goes before each item but the first, so no comma trails; an empty list gives an
  // empty JSON array.
  for (size_t i = 0; i < items.size(); ++i) text += (i > 0 ? ", " : "") + items[i];
  return text;
}

std::string Mesh(const std::string& name, int materialIndex,
                 const std::vector<std::string>& vertices,
                 const std::vector<std::string>& triangles) {
  // The name goes in unescaped, so it must hold no quote or backslash.
  return "{\"name\": \"" + name + "\", \"materialIndex\": " + std::to_string(materialIndex) +
         ", \"vertices\": [" + Join(vertices) + "], \"triangles\": [" + Join(triangles) + "]}";
}

}  // namespace

std::string BoxMesh(const std::string& name, HostPoint c, HostPoint h, int smoothingGroup,
                    int materialIndex, bool sharedCorners) {
  // Corner k has bit 0 for +x, bit 1 for +y, bit 2 for +z.
  auto corner = [&](int k) {
    // Corner 5 has bits 0 and 2 set, so it lies at (c.x + h.x, c.y - h.y, c.z + h.z).
    return Vertex(c.x + ((k & 1) ? h.x : -h.x), c.y + ((k & 2) ? h.y : -h.y),
                  c.z + ((k & 4) ? h.z : -h.z));
  };
  // The six sides as corner quads, each split along its diagonal 0-2.
  const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<std::string> vertices;
  std::vector<std::string> triangles;
  if (sharedCorners) {
    // Pushed in the order of k, so the corner numbers in `sides` serve directly as vertex indices.
    for (int k = 0; k < 8; ++k) vertices.push_back(corner(k));
  }
  for (const auto& side : sides) {
    // Side {0, 2, 3, 1} gives the triangles 0, 2, 3 and 0, 3, 1, both wound the same way.
    const int halves[2][3] = {{side[0], side[1], side[2]}, {side[0], side[2], side[3]}};
    for (const auto& half : halves) {
      int t[3];
      for (int i = 0; i < 3; ++i) {
        if (sharedCorners) {
          t[i] = half[i];
        } else {
          // The size before the push is the index of the vertex about to be added; 12 triangles
          // end up with 36 vertices.
          t[i] = static_cast<int>(vertices.size());
          vertices.push_back(corner(half[i]));
        }
      }
      triangles.push_back(Triangle(t[0], t[1], t[2], smoothingGroup));
    }
  }
  return Mesh(name, materialIndex, vertices, triangles);
}

std::string SquareMesh(const std::string& name, double x, double y, int smoothingGroup,
                       int materialIndex) {
  return Mesh(name, materialIndex,
              {Vertex(x - 1, y - 1, 0), Vertex(x + 1, y - 1, 0), Vertex(x + 1, y + 1, 0),
               Vertex(x - 1, y + 1, 0)},
              {Triangle(0, 1, 2, smoothingGroup), Triangle(0, 2, 3, smoothingGroup)});
}

std::string Model(const std::string& meshes) {
  // With two materials, a mesh's materialIndex may be 0 or 1.
  return "{\"materials\": [{\"name\": \"A\"}, {\"name\": \"B\"}], \"meshes\": [" + meshes + "]}";
}

// Takes ownership of the surface. One in an error state or in another pixel format is destroyed at
// once, leaving an invalid picture of size 0 by 0.
Picture::Picture(cairo_surface_t* surface) : surface_(surface) {
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)) {
    cairo_surface_destroy(surface);
    surface_ = nullptr;
    return;
  }
  // Cairo asks for a flush before the pixel memory is read directly, as At does.
  cairo_surface_flush(surface);
  width_ = cairo_image_surface_get_width(surface);
  height_ = cairo_image_surface_get_height(surface);
}

Picture::~Picture() {
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

Picture::Picture(Picture&& other) noexcept
    : surface_(other.surface_), width_(other.width_), height_(other.height_) {
  // Leaves the destructor of the moved-from picture nothing to destroy, so the surface is released
  // once.
  other.surface_ = nullptr;
}

// Needs a valid picture and a position inside it. Both accepted formats hold a pixel as a native
// 32-bit word, so the shifts work on either byte order: 0x00C81E28 reads as (200, 30, 40). The top
// byte is ignored.
Pixel Picture::At(int x, int y) const {
  const unsigned char* row = cairo_image_surface_get_data(surface_) +
                             static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_);
  uint32_t value;
  std::memcpy(&value, row + 4 * x, 4);
  return Pixel{static_cast<int>((value >> 16) & 0xff), static_cast<int>((value >> 8) & 0xff),
               static_cast<int>(value & 0xff)};
}

Picture LoadPng(const std::string& path) {
  return Picture(cairo_image_surface_create_from_png(path.c_str()));
}

Picture ExportAndDraw(const std::string& description, const preview::PreviewOptions& options,
                      const testing_support::TempDir& dir) {
  std::string error;
  ModelHandle model = memhost::ParseModelDescription(description, error);
  if (model == nullptr) {
    ADD_FAILURE() << "fixture: " << error;
    return Picture();
  }
  const std::string asePath = dir.File("model.ase");
  testing_support::ScriptedUi ui(asePath);
  // Any message shown during the export counts as a failure, even when the run returns 0.
  if (ase::RunExport(model, ui) != 0 || !ui.messages.empty()) {
    ADD_FAILURE() << "the export failed";
    msModel_Destroy(model);
    return Picture();
  }
  std::string failedPath, reason;
  const std::string pngPath = dir.File("model.png");
  if (!preview::WritePreview(asePath, pngPath, options, failedPath, reason)) {
    ADD_FAILURE() << failedPath << ": " << reason;
    return Picture();
  }
  Picture picture = LoadPng(pngPath);
  if (!picture.Valid()) ADD_FAILURE() << "the preview is not a readable PNG";
  return picture;
}

Region Find(const Picture& picture, const preview::PixelRect& rect,
            const std::function<bool(const Pixel&)>& test) {
  Region region;
  // The right and bottom ends of `rect` are exclusive, while the region's maxX and maxY are
  // inclusive.
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      if (!test(picture.At(x, y))) continue;
      // The first hit sets all four bounds; starting from the default 0, the minima could never
      // rise to the real ones.
      if (region.count == 0) {
        region.minX = region.maxX = x;
        region.minY = region.maxY = y;
      }
      region.minX = std::min(region.minX, x);
      region.maxX = std::max(region.maxX, x);
      region.minY = std::min(region.minY, y);
      region.maxY = std::max(region.maxY, y);
      ++region.count;
    }
  }
  return region;
}

// A pale red such as (220, 120, 120) fails, since green and blue must both stay below 90.
bool IsCollisionRed(const Pixel& p) { return p.r > 150 && p.g < 90 && p.b < 90; }

// The channels may differ slightly, and the limits on red keep out near-white and near-black
// pixels.
bool IsUntintedGrey(const Pixel& p) {
  return std::abs(p.r - p.g) <= 6 && std::abs(p.g - p.b) <= 6 && p.r < 215 && p.r > 60;
}

}  // namespace picture_support
