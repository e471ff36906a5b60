// ase-export with 3D files: what it writes, what it says, how it fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;

using Outcome = testing_support::ProgramOutcome;

// Runs the command with stdout and stderr going to files (so stderr is not
// a terminal, and no progress line shows).
Outcome RunCommand(const std::vector<std::string>& args, const std::string& scratch) {
  // Tests pass a scratch directory other than the input's, so these two files never show up when a
  // test lists the directory the command reads from and writes to.
  return testing_support::RunProgram(ASE_EXPORT_PATH, args, scratch + "/stdout",
                                     scratch + "/stderr");
}

TEST(ImportCommand, ExportsAnObjAndSaysWhatItDropped) {
  TempDir dir;
  TempDir scratch;
  WriteFile(dir.File("shop.obj"), import_fixtures::kShopObj);
  WriteFile(dir.File("shop.mtl"), import_fixtures::kShopMtl);
  // Only the OBJ is named: the material library is reached through the OBJ's own reference to it,
  // and with no output path given the result lands beside the input as shop.ase.
  const Outcome outcome = RunCommand({dir.File("shop.obj")}, scratch.path());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The fixture's crate is a single triangle: the collision checks say so.
  const std::string prefix = "ase-export: " + dir.File("shop.obj") + ": warning: ";
  // The whole of stderr is compared, so an extra warning or a change of order fails too. Hull's
  // quads are just as open as the crate, yet no collision warning is expected for Hull.
  EXPECT_EQ(outcome.err, prefix + "dropped 1 point and 1 line: only triangles are exported\n" +
                             prefix + "MCDBX_Crate is open: 3 edges belong to only one triangle\n" +
                             prefix + "MCDBX_Crate is not a box: it has 3 corners, not 8\n");
  const std::string written = ReadFileOrEmpty(dir.File("shop.ase"));
  // rfind from position 0 can match only at the very start, which makes this a "begins with" test.
  EXPECT_EQ(written.rfind("*3DSMAX_ASCIIEXPORT\t200\n", 0), 0u);
  EXPECT_NE(written.find("\t*NODE_NAME \"Hull\"\n"), std::string::npos);
  EXPECT_NE(written.find("\t*NODE_NAME \"MCDBX_Crate\"\n"), std::string::npos);
  EXPECT_NE(written.find("\t\t\t\t*BITMAP \"textures/steel_plate.png\"\n"), std::string::npos);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"shop.ase", "shop.mtl", "shop.obj"}));
}

TEST(ImportCommand, ListsTheReadableFormats) {
  TempDir scratch;
  const Outcome outcome = RunCommand({"--formats"}, scratch.path());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  std::vector<std::string> lines;
  std::istringstream in(outcome.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // An empty list would count as sorted; the search below rules that out.
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
  for (const char* extension : {"3ds", "dae", "fbx", "glb", "gltf", "json", "obj", "ply", "stl"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), extension), lines.end()) << extension;
  }
}

TEST(ImportCommand, FailuresPrintOneLineAndWriteNothing) {
  TempDir dir;
  TempDir scratch;
  // A valid file whose one element is a line, so it fails for want of triangles and not in
  // parsing.
  WriteFile(dir.File("strokes.obj"), "v 0 0 0\nv 1 0 0\nl 1 2\n");
  WriteFile(dir.File("model.xyz"), "v 0 0 0\n");
  // The JSON stops inside the meshes array, so the parse itself fails.
  WriteFile(dir.File("broken.gltf"), "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [");
  struct Case {
    std::string input;
    const char* reason;  // null: the library's own words
  };
  const Case cases[] = {
      {dir.File("missing.obj"), "No such file or directory"},
      {dir.File("model.xyz"), "unknown file type"},
      {dir.File("strokes.obj"), "the file holds no triangles"},
      {dir.File("broken.gltf"), nullptr},
  };
  // Taken once the inputs exist, so that any file a failed run leaves behind shows as a
  // difference.
  const std::vector<std::string> before = dir.Entries();
  for (const Case& c : cases) {
    const Outcome outcome = RunCommand({c.input}, scratch.path());
    EXPECT_EQ(outcome.status, 1) << c.input;
    const std::string prefix = "ase-export: " + c.input + ": ";
    if (c.reason != nullptr) {
      EXPECT_EQ(outcome.err, prefix + c.reason + "\n");
    } else {
      EXPECT_EQ(outcome.err.rfind(prefix, 0), 0u) << outcome.err;
      // The one extra character allows for the newline: a reason of one letter gives prefix + 2,
      // while a bare prefix and newline gives prefix + 1 and fails.
      EXPECT_GT(outcome.err.size(), prefix.size() + 1) << outcome.err;
      // The first newline is also the last character, hence exactly one line. On empty output both
      // sides would equal npos, so it is the two checks above that catch that case.
      EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
    EXPECT_EQ(dir.Entries(), before) << c.input;
  }
}

}  // namespace
