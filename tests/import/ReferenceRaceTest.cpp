// A folder inside the read roots swapped, again and again, with a link to a
// folder outside them while a 3D file that reads from it is imported: no
// byte of the outside folder's files reaches the model.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "Fixtures.h"
#include "MemModel.h"
#include "SceneImport.h"
#include "support/TestSupport.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// Imports of each file while the swapping goes on: on a single check before
// the open, about half of them read the outside file.
constexpr int kImports = 400;

// The file of each kind that reads sw/<name>, with the bytes of sw/<name>
// inside and outside the roots, and whether a model read shows outside
// bytes.
struct Case {
  const char* what;
  const char* input;  // the 3D file's name
  std::string file;   // its text
  const char* name;   // the file it refers to in sw/
  std::string inside, outside;
  bool (*showsOutside)(const msModel&, const sceneimport::ImportNotes&, const std::string&);
};

// An OBJ whose one material comes from sw/shop.mtl.
std::string ObjWithLibrary() {
  return "mtllib sw/shop.mtl\nusemtl Paint\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
}
std::string MaterialLibrary(const std::string& texture) {
  return "newmtl Paint\nKd 1 1 1\nmap_Kd " + texture + "\n";
}
// Whether a material's texture is the one the library `text` names.
bool TextureNamed(const msModel& model, const sceneimport::ImportNotes&, const std::string& text) {
  const size_t start = text.find("map_Kd ") + 7;
  const std::string name = text.substr(start, text.find('\n', start) - start);
  for (const msMaterial& material : model.materials) {
    if (std::string(material.diffuseTexture).find(name) != std::string::npos) return true;
  }
  return false;
}

// A triangle's positions from `x`.
std::string Positions(float x) {
  const float positions[9] = {x, 0, 0, x + 1, 0, 0, x, 1, 0};
  return std::string(reinterpret_cast<const char*>(positions), sizeof positions);
}
// Whether the model's first corner lies where the buffer `bytes` put it.
bool FirstCornerFrom(const msModel& model, const sceneimport::ImportNotes&,
                     const std::string& bytes) {
  float x = 0;
  std::memcpy(&x, bytes.data(), sizeof x);
  return !model.meshes.empty() && !model.meshes[0].vertices.empty() &&
         model.meshes[0].vertices[0].position[0] == x;
}

// A glTF triangle, inline, whose material's texture is the PNG image of
// the buffer file sw/pic.bin, which the import stores as a texture file.
std::string GltfWithImageBuffer(size_t imageSize) {
  using nlohmann::json;
  const std::string triangle = Positions(0);
  std::string inlineBuffer = "data:application/octet-stream;base64,";
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < triangle.size(); i += 3) {
    unsigned value = unsigned{static_cast<unsigned char>(triangle[i])} << 16;
    if (i + 1 < triangle.size())
      value |= unsigned{static_cast<unsigned char>(triangle[i + 1])} << 8;
    if (i + 2 < triangle.size()) value |= unsigned{static_cast<unsigned char>(triangle[i + 2])};
    inlineBuffer += kDigits[(value >> 18) & 63];
    inlineBuffer += kDigits[(value >> 12) & 63];
    inlineBuffer += i + 1 < triangle.size() ? kDigits[(value >> 6) & 63] : '=';
    inlineBuffer += i + 2 < triangle.size() ? kDigits[value & 63] : '=';
  }
  json position = {{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}};
  position["min"] = {0, 0, 0};
  position["max"] = {1, 1, 0};
  const json gltf = {
      {"asset", {{"version", "2.0"}}},
      {"buffers",
       {{{"byteLength", 36}, {"uri", inlineBuffer}},
        {{"byteLength", imageSize}, {"uri", "sw/pic.bin"}}}},
      {"bufferViews",
       {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
        {{"buffer", 1}, {"byteOffset", 0}, {"byteLength", imageSize}}}},
      {"accessors", {position}},
      {"images", {{{"bufferView", 1}, {"mimeType", "image/png"}}}},
      {"textures", {{{"source", 0}}}},
      {"materials",
       {{{"name", "Paint"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}}},
      {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"material", 0}}}}}}},
      {"nodes", {{{"name", "Tri"}, {"mesh", 0}}}},
      {"scenes", {{{"nodes", {0}}}}},
      {"scene", 0},
  };
  return gltf.dump();
}
// A PNG of one pixel, as far as the import looks at one: its signature,
// header and end chunks; `mark` in the header's check value tells one
// image from another.
std::string Png(char mark) {
  const std::string header("\0\0\0\x0dIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\0\0\0", 24);
  return std::string("\x89PNG\r\n\x1a\n", 8) + header + mark +
         std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
}
// Whether the stored textures hold the image `bytes`.
bool ImageStored(const msModel&, const sceneimport::ImportNotes& notes,
                 const std::string& outside) {
  for (const sceneimport::EmbeddedTexture& texture : notes.embeddedTextures) {
    if (std::string(texture.image.bytes.begin(), texture.image.bytes.end()) == outside) {
      return true;
    }
  }
  return false;
}

TEST(ReferenceRace, AFolderSwappedWithALinkOutsideLeaksNoOutsideByte) {
  const Case cases[] = {
      {"an OBJ's material library", "shop.obj", ObjWithLibrary(), "shop.mtl",
       MaterialLibrary("inside.png"), MaterialLibrary("SECRET-7f3a.png"), TextureNamed},
      {"a glTF buffer", "tri.gltf", import_fixtures::GltfTriangleInBufferFile("sw/tri.bin"),
       "tri.bin", Positions(0), Positions(7), FirstCornerFrom},
      {"a glTF image", "pic.gltf", GltfWithImageBuffer(Png('i').size()), "pic.bin", Png('i'),
       Png('o'), ImageStored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string models = dir.File("models"), outside = dir.File("outside");
    ASSERT_EQ(mkdir(models.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((models + "/sw").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    WriteFile(models + "/sw/" + c.name, c.inside);
    WriteFile(outside + "/" + c.name, c.outside);
    ASSERT_EQ(symlink(outside.c_str(), (models + "/link").c_str()), 0);
    const std::string input = models + "/" + c.input;
    WriteFile(input, c.file);
    {
      // Unswapped, the inside file is read, and the check sees it.
      sceneimport::ImportNotes notes;
      std::string error;
      ModelHandle model = sceneimport::ImportSceneFile(input, notes, error);
      ASSERT_NE(model, nullptr) << error;
      EXPECT_FALSE(c.showsOutside(*model, notes, c.outside));
      EXPECT_TRUE(c.showsOutside(*model, notes, c.inside));
      msModel_Destroy(model);
    }

    // "sw" and "link" trade places as fast as they can: sw is the folder
    // inside, or a link to the one outside.
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    const std::string sw = models + "/sw", link = models + "/link";
    std::thread swapper([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        if (syscall(SYS_renameat2, AT_FDCWD, sw.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) ==
            0) {
          swaps.fetch_add(1, std::memory_order_relaxed);
        }
      }
    });
    int leaked = 0, read = 0;
    for (int i = 0; i < kImports; ++i) {
      sceneimport::ImportNotes notes;
      std::string error;
      ModelHandle model = sceneimport::ImportSceneFile(input, notes, error);
      if (model == nullptr) continue;  // a glTF without its buffer is no model
      ++read;
      if (c.showsOutside(*model, notes, c.outside)) ++leaked;
      msModel_Destroy(model);
    }
    stop = true;
    swapper.join();
    ASSERT_GT(swaps.load(), 0) << "the kernel cannot exchange the two names";
    EXPECT_EQ(leaked, 0) << "of " << read << " models read, over " << swaps.load() << " swaps";
  }
}

}  // namespace
