// The files a 3D file refers to are read from its own folder and below, and
// from the folders given as read roots, and nowhere else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Fixtures.h"
#include "MemModel.h"
#include "SceneImport.h"
#include "support/TestSupport.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// A name in the outside material library, which no material may get.
const char kSecret[] = "SECRET-7f3a";

std::string CurrentDirectory() {
  char path[4096];
  return getcwd(path, sizeof path) != nullptr ? path : "/";
}

// A tree of folders: models/ (the 3D files, with models/sub/), shared/ beside
// it, and outside files that no model may read.
struct Tree {
  TempDir dir;
  std::string models = dir.File("models");
  std::string shared = dir.File("shared");
  Tree() {
    mkdir(models.c_str(), 0755);
    mkdir((models + "/sub").c_str(), 0755);
    mkdir(shared.c_str(), 0755);
    const std::string triangle = import_fixtures::TriangleBufferFile();
    WriteFile(models + "/tri.bin", triangle);
    WriteFile(models + "/sub/tri.bin", triangle);
    WriteFile(shared + "/shared.bin", triangle);
    WriteFile(dir.File("secret.mtl"), std::string("newmtl ") + kSecret + "\nKd 1 0 0\n");
    EXPECT_EQ(symlink("../shared/shared.bin", (models + "/out-link.bin").c_str()), 0);
    EXPECT_EQ(symlink("sub/tri.bin", (models + "/in-link.bin").c_str()), 0);
    EXPECT_EQ(symlink(models.c_str(), (shared + "/models-link").c_str()), 0);
    mkfifo((models + "/fifo.bin").c_str(), 0644);
  }
};

TEST(References, AreReadInsideTheReadRootsOnly) {
  Tree tree;
  struct Case {
    const char* what;
    std::string uri;                 // the glTF buffer's uri
    std::vector<std::string> roots;  // further read roots
    bool read;                       // the triangle is read
    const char* refused;             // the refused reference as asked for, or null
    bool notRegular;
  };
  const std::string absoluteShared = tree.shared + "/shared.bin";
  const Case cases[] = {
      {"beside", "tri.bin", {}, true, nullptr, false},
      {"below", "sub/tri.bin", {}, true, nullptr, false},
      {"a link that stays inside", "in-link.bin", {}, true, nullptr, false},
      {"beside, through a link to the model's folder",
       "../shared/models-link/tri.bin",
       {},
       true,
       nullptr,
       false},
      {"a folder beside", "../shared/shared.bin", {}, false, "../shared/shared.bin", false},
      {"a folder beside, as a read root",
       "../shared/shared.bin",
       {tree.shared},
       true,
       nullptr,
       false},
      {"absolute, elsewhere", absoluteShared, {}, false, absoluteShared.c_str(), false},
      {"a link that leads out", "out-link.bin", {}, false, "out-link.bin", false},
      {"a link that leads out into a read root",
       "out-link.bin",
       {tree.shared},
       true,
       nullptr,
       false},
      {"a system file", "/etc/passwd", {}, false, "/etc/passwd", false},
      {"up to the top",
       "../../../../../../../../../etc/passwd",
       {},
       false,
       "../../../../../../../../../etc/passwd",
       false},
      {"a FIFO beside", "fifo.bin", {}, false, "fifo.bin", true},
      {"a device", "/dev/zero", {"/"}, false, "/dev/zero", true},
      {"a /proc file", "/proc/self/environ", {"/"}, false, "/proc/self/environ", true},
      {"missing, inside", "none.bin", {}, false, nullptr, false},
  };
  // The library passes a reference to the I/O system as the file spells
  // it when the input is named without a folder, and behind the input's
  // folder otherwise (where an absolute path then names nothing).
  const std::string cwd = CurrentDirectory();
  ASSERT_EQ(chdir(tree.models.c_str()), 0);
  for (const bool bareName : {true, false}) {
    for (const Case& c : cases) {
      const bool absolute = c.uri[0] == '/';
      if (!bareName && absolute) continue;
      SCOPED_TRACE(std::string(c.what) + (bareName ? ", from the model's folder" : ""));
      const std::string input = bareName ? "tri.gltf" : tree.models + "/tri.gltf";
      WriteFile(input, import_fixtures::GltfTriangleInBufferFile(c.uri));
      sceneimport::ImportNotes notes;
      std::string error;
      ModelHandle model = sceneimport::ImportSceneFile(input, notes, error, nullptr,
                                                       sceneimport::UpAxis::Y, c.roots);
      EXPECT_EQ(model != nullptr, c.read) << error;
      if (model != nullptr) {
        EXPECT_EQ(model->meshes.size(), 1u);
        msModel_Destroy(model);
      }
      if (c.refused == nullptr) {
        EXPECT_TRUE(notes.refusedReferences.empty()) << notes.refusedReferences[0].path;
      } else {
        // Once, whichever spellings the library tried.
        ASSERT_EQ(notes.refusedReferences.size(), 1u);
        const std::string& path = notes.refusedReferences[0].path;
        const std::string refused = c.refused;
        ASSERT_GE(path.size(), refused.size());
        EXPECT_EQ(path.substr(path.size() - refused.size()), refused);
        EXPECT_EQ(notes.refusedReferences[0].notRegular, c.notRegular);
      }
      EXPECT_EQ(notes.RefusalLines().size(), notes.refusedReferences.size());
    }
  }
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

// An OBJ whose material library lies outside: read as missing, so the
// outside file's text appears in no material, message or warning; the
// triangle is still read.
TEST(References, AnObjsMaterialLibraryOutsideIsNotRead) {
  Tree tree;
  const std::string cwd = CurrentDirectory();
  ASSERT_EQ(chdir(tree.models.c_str()), 0);
  for (const std::string& library : {std::string("../secret.mtl"), tree.dir.File("secret.mtl")}) {
    SCOPED_TRACE(library);
    const std::string input = "shop.obj";
    WriteFile(input, "mtllib " + library + "\nusemtl " + kSecret +
                         "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    sceneimport::ImportNotes notes;
    std::string error;
    ModelHandle model = sceneimport::ImportSceneFile(input, notes, error);
    ASSERT_NE(model, nullptr) << error;
    for (const msMaterial& material : model->materials) {
      EXPECT_EQ(material.diffuse[0] == 1 && material.diffuse[1] == 0, false) << material.name;
    }
    msModel_Destroy(model);
    ASSERT_EQ(notes.refusedReferences.size(), 1u);
    const std::vector<std::string> lines = notes.Summary();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("secret.mtl, outside the folders it may read"), std::string::npos)
        << lines[0];
    for (const std::string& line : lines) EXPECT_EQ(line.find("Kd"), std::string::npos) << line;
  }
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

}  // namespace
