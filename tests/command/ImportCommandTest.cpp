// ase-export with 3D files: what it writes, what it says, how it fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Fixtures.h"
#include "RunCommand.h"
#include "StandIn.h"
#include "support/TestSupport.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

using command_test::Outcome;
using command_test::RunCommand;

// What the command clears a terminal's line with.
const char kClearLine[] = "\r\033[K";

// The pieces of a terminal's text that follow each clearing of the line, up
// to the next one: the lines drawn over one another.
std::vector<std::string> DrawnLines(const std::string& text) {
  const std::string clear = kClearLine;
  std::vector<std::string> lines;
  for (size_t at = text.find(clear); at != std::string::npos;) {
    const size_t start = at + clear.size();
    at = text.find(clear, start);
    lines.push_back(text.substr(start, at == std::string::npos ? at : at - start));
  }
  return lines;
}

TEST(ImportCommand, ExportsAnObjAndSaysWhatItDropped) {
  TempDir dir;
  TempDir scratch;
  WriteFile(dir.File("shop.obj"), import_fixtures::kShopObj);
  WriteFile(dir.File("shop.mtl"), import_fixtures::kShopMtl);
  const Outcome outcome = RunCommand({dir.File("shop.obj")}, scratch.path());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The fixture's crate is a single triangle: the collision checks say so.
  const std::string prefix = "ase-export: " + dir.File("shop.obj") + ": warning: ";
  EXPECT_EQ(outcome.err, prefix + "dropped 1 point and 1 line: only triangles are exported\n" +
                             prefix + "MCDBX_Crate is open: 3 edges belong to only one triangle\n" +
                             prefix + "MCDBX_Crate is not a box: it has 3 corners, not 8\n");
  const std::string written = command_test::ReadAse(dir.File("shop.ase"));
  EXPECT_EQ(written.rfind("*3DSMAX_ASCIIEXPORT\t200\n", 0), 0u);
  EXPECT_NE(written.find("\t*NODE_NAME \"Hull\"\n"), std::string::npos);
  EXPECT_NE(written.find("\t*NODE_NAME \"MCDBX_Crate\"\n"), std::string::npos);
  EXPECT_NE(written.find("\t\t\t\t*BITMAP \"textures/steel_plate.png\"\n"), std::string::npos);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"shop.ase", "shop.mtl", "shop.obj"}));
}

// The stage lines that ASE_EXPORT_STAGE_TIMES asks for: one per stage, in
// order, with two numbers each; the command's output and file as without.
TEST(ImportCommand, StageTimesOnlyWhenAskedFor) {
  TempDir dir;
  TempDir scratch;
  WriteFile(dir.File("shop.obj"), import_fixtures::kShopObj);
  WriteFile(dir.File("shop.mtl"), import_fixtures::kShopMtl);
  const Outcome plain = RunCommand({dir.File("shop.obj")}, scratch.path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string plainFile = command_test::ReadAse(dir.File("shop.ase"));

  const std::string stagesPath = scratch.File("stages");
  setenv("ASE_EXPORT_STAGE_TIMES", stagesPath.c_str(), 1);
  const Outcome timed = RunCommand({dir.File("shop.obj")}, scratch.path());
  unsetenv("ASE_EXPORT_STAGE_TIMES");
  ASSERT_EQ(timed.status, 0) << timed.err;
  EXPECT_EQ(timed.out, plain.out);
  EXPECT_EQ(timed.err, plain.err);
  EXPECT_TRUE(command_test::ReadAse(dir.File("shop.ase")) == plainFile);

  std::istringstream lines(testing_support::ReadFileOrEmpty(stagesPath));
  std::vector<std::string> stages;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string input, stage;
    double cpu = -1.0, wall = -1.0;
    ASSERT_TRUE(std::getline(fields, input, '\t') && std::getline(fields, stage, '\t') &&
                fields >> cpu >> wall)
        << line;
    EXPECT_EQ(input, dir.File("shop.obj"));
    EXPECT_GE(cpu, 0.0) << line;
    EXPECT_GE(wall, 0.0) << line;
    stages.push_back(stage);
  }
  EXPECT_EQ(stages, (std::vector<std::string>{"read", "prune", "read", "convert", "release",
                                              "shape", "collision", "export"}));
}

TEST(ImportCommand, ListsTheReadableFormats) {
  TempDir scratch;
  const Outcome outcome = RunCommand({"--formats"}, scratch.path());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  std::vector<std::string> lines;
  std::istringstream in(outcome.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
  for (const char* extension : {"3ds", "dae", "fbx", "glb", "gltf", "json", "obj", "ply", "stl"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), extension), lines.end()) << extension;
  }
}

TEST(ImportCommand, FailuresPrintOneLineAndWriteNothing) {
  TempDir dir;
  TempDir scratch;
  WriteFile(dir.File("strokes.obj"), "v 0 0 0\nv 1 0 0\nl 1 2\n");
  WriteFile(dir.File("model.xyz"), "v 0 0 0\n");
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
  const std::vector<std::string> before = dir.Entries();
  for (const Case& c : cases) {
    const Outcome outcome = RunCommand({c.input}, scratch.path());
    EXPECT_EQ(outcome.status, 1) << c.input;
    const std::string prefix = "ase-export: " + c.input + ": ";
    if (c.reason != nullptr) {
      EXPECT_EQ(outcome.err, prefix + c.reason + "\n");
    } else {
      EXPECT_EQ(outcome.err.rfind(prefix, 0), 0u) << outcome.err;
      EXPECT_GT(outcome.err.size(), prefix.size() + 1) << outcome.err;
      EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
    EXPECT_EQ(dir.Entries(), before) << c.input;
  }
}

// The time limit holds over the whole import: the library's reading and this
// project's conversion of the scene it read. The stand-in for the library
// keeps the conversion from ever finishing (the material colours it asks
// for never come back), so the limit ends the child in the conversion, on
// any machine; that is the file's time-out, not a fault of the command.
TEST(ImportCommand, ATimeOutWhileTheSceneIsConvertedIsTheFilesTimeOut) {
  const std::string why = command_test::WhyNoStandIn();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  TempDir scratch;
  const std::string input = dir.File("shop.obj");
  WriteFile(input, import_fixtures::kShopObj);
  WriteFile(dir.File("shop.mtl"), import_fixtures::kShopMtl);
  const command_test::StandIn standIn("convert-loop");
  const Outcome outcome = RunCommand({input, "--time-limit", "1"}, scratch.path());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "ase-export: " + input + ": the file could not be read within 1 seconds\n");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"shop.mtl", "shop.obj"}));
}

// On a terminal a lone import shows a progress line once it has run half a
// second, and a time-out can come at any moment after: the time-out's line
// clears the terminal's line before it, so that it never stands after an
// unfinished progress line. The stand-in begins the reading only after
// 0.6 seconds, so that the line shows, and keeps the conversion from ending.
TEST(ImportCommand, ATimeOutOnATerminalEndsTheProgressLineFirst) {
  const std::string why = command_test::WhyNoStandIn();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const std::string input = dir.File("shop.obj");
  WriteFile(input, import_fixtures::kShopObj);
  WriteFile(dir.File("shop.mtl"), import_fixtures::kShopMtl);
  const command_test::StandIn standIn("slow-read,convert-loop");
  const std::string text = command_test::RunCommandOnTerminal({input, "--time-limit", "1"});
  const std::string timeOut =
      "ase-export: " + input + ": the file could not be read within 1 seconds\n";
  const std::string clear = kClearLine;
  ASSERT_NE(text.find(timeOut), std::string::npos) << text;
  // A progress line came first.
  EXPECT_EQ(text.rfind(clear + "ase-export: " + input + ": ", 0), 0u) << text;
  EXPECT_GT(text.size(), clear.size() + timeOut.size()) << text;
  EXPECT_EQ(text.substr(text.size() - timeOut.size() - clear.size()), clear + timeOut) << text;
}

// A progress line wider than the terminal would wrap, and the rows above
// its last would stay behind: every one is cut to the terminal's width. The
// stand-in begins the reading only after 0.6 seconds, so that the import
// runs long enough, reporting its stages, for the line to show (after half
// a second) on any machine.
TEST(ImportCommand, TheProgressLineFitsTheTerminal) {
  const std::string why = command_test::WhyNoStandIn();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const std::string folder = dir.File(std::string(70, 'd'));
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string input = folder + "/shop.obj";
  WriteFile(input, import_fixtures::kShopObj);
  WriteFile(folder + "/shop.mtl", import_fixtures::kShopMtl);
  const command_test::StandIn standIn("slow-read");
  const std::string text =
      command_test::RunCommandOnTerminal({input, "-o", dir.File("shop.ase")}, 60);
  int progressLines = 0;
  for (const std::string& piece : DrawnLines(text)) {
    if (!piece.empty() && piece.find('\n') == std::string::npos) {
      ++progressLines;
      EXPECT_LT(piece.size(), 60u) << piece;
      EXPECT_EQ(piece.rfind("ase-export: ...", 0), 0u) << piece;
      EXPECT_NE(piece.find("/shop.obj: "), std::string::npos) << piece;
    }
  }
  EXPECT_GT(progressLines, 0) << text;
  EXPECT_TRUE(testing_support::FileExists(dir.File("shop.ase"))) << text;
}

// A stage that runs on without a report keeps its line moving: each second
// the line is drawn again with the seconds the stage has run. The stand-in's
// conversion never ends, until the processor time of --time-limit is spent,
// which takes at least as long on the clock: the line of its first second
// comes on any machine.
TEST(ImportCommand, AStageWithoutReportsShowsItsSecondsOnTheTerminal) {
  const std::string why = command_test::WhyNoStandIn();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  const std::string input = dir.File("shop.obj");
  WriteFile(input, import_fixtures::kShopObj);
  WriteFile(dir.File("shop.mtl"), import_fixtures::kShopMtl);
  const command_test::StandIn standIn("slow-read,convert-loop");
  const std::string text = command_test::RunCommandOnTerminal({input, "--time-limit", "3"});
  const std::vector<std::string> lines = DrawnLines(text);
  // The conversion stops in its first material, before any of its meshes.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ase-export: " + input + ": converting 0% (1 s)"),
            lines.end())
      << text;
  EXPECT_NE(text.find("the file could not be read within 3 seconds\n"), std::string::npos) << text;
}

// The extent of the file's vertex positions along its z, its up axis.
double HeightInFile(const std::string& ase) {
  double low = 1e30, high = -1e30;
  std::istringstream lines(ase);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string keyword;
    int index = 0;
    double x = 0, y = 0, z = 0;
    if (words >> keyword >> index >> x >> y >> z && keyword == "*MESH_VERTEX") {
      low = std::min(low, z);
      high = std::max(high, z);
    }
  }
  return high - low;
}

// The smoothing group of each face line of an ASE file, in file order.
std::vector<int> FaceGroups(const std::string& ase) {
  std::vector<int> groups;
  std::istringstream lines(ase);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t at = line.find("*MESH_SMOOTHING ");
    if (line.find("*MESH_FACE ") != std::string::npos && at != std::string::npos) {
      groups.push_back(std::stoi(line.substr(at + 16)));
    }
  }
  return groups;
}

TEST(ImportCommand, AnStlPartIsSmoothAcrossFacesMeetingAtLessThanTheSmoothingAngle) {
  TempDir dir;
  TempDir scratch;
  // 16 sides, meeting at 22.5 degrees: 32 side facets, then 16 on each cap.
  WriteFile(dir.File("part.stl"), import_fixtures::FacetSolidStl(16, false));
  for (const char* angle : {"", "23", "22"}) {
    SCOPED_TRACE(angle);
    std::vector<std::string> args = {dir.File("part.stl"), "-o", dir.File("part.ase")};
    if (angle[0] != '\0') args.insert(args.end(), {"--smoothing-angle", angle});
    const Outcome outcome = RunCommand(args, scratch.path());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const std::vector<int> groups =
        FaceGroups(testing_support::ReadFileOrEmpty(dir.File("part.ase")));
    ASSERT_EQ(groups.size(), 64u);
    const bool smooth = std::string(angle) != "22";
    for (size_t side = 0; side < 16; ++side) {
      EXPECT_EQ(groups[2 * side + 1], groups[2 * side]) << "side " << side;
      if (smooth) {
        EXPECT_EQ(groups[2 * side], groups[0]) << "side " << side;
      } else {
        EXPECT_NE(groups[2 * side], groups[2 * ((side + 1) % 16)]) << "side " << side;
      }
    }
    for (size_t cap = 32; cap < 64; ++cap) {
      EXPECT_EQ(groups[cap], groups[cap < 48 ? 32 : 48]) << "facet " << cap;
      for (size_t side = 0; side < 32; ++side) EXPECT_NE(groups[cap], groups[side]);
    }
  }
}

TEST(ImportCommand, TallBoxesStandInTheFileAndUpTellsTheSourcesAxis) {
  TempDir dir;
  TempDir scratch;
  WriteFile(dir.File("tower.obj"), import_fixtures::TallBoxObj(1));
  WriteFile(dir.File("tower.stl"), import_fixtures::TallBoxStl(2));
  WriteFile(dir.File("z-up.fbx"), import_fixtures::FbxTallTriangle(2));
  WriteFile(dir.File("y-up.fbx"), import_fixtures::FbxTallTriangle(1));
  struct Case {
    std::vector<std::string> args;
    double height;
  };
  const Case cases[] = {
      {{dir.File("tower.obj")}, 4},
      {{dir.File("tower.stl")}, 4},
      // FBX files say which axis is up.
      {{dir.File("z-up.fbx")}, 4},
      {{dir.File("y-up.fbx")}, 4},
      {{dir.File("tower.obj"), "--up", "y"}, 4},
      {{dir.File("tower.stl"), "--up", "z"}, 4},
      // Told the wrong axis, the box lies on its side.
      {{dir.File("tower.stl"), "--up", "y"}, 1},
      {{dir.File("tower.obj"), "--up", "z"}, 1},
      {{dir.File("tower.obj"), "--up", "x"}, 1},
      // The other way along the right axis, it stands on its head.
      {{dir.File("tower.obj"), "--up", "-y"}, 4},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", dir.File("out.ase")});
    const Outcome outcome = RunCommand(args, scratch.path());
    ASSERT_EQ(outcome.status, 0) << c.args[0] << outcome.err;
    EXPECT_EQ(outcome.err, "") << c.args[0];
    const std::string written = command_test::ReadAse(dir.File("out.ase"));
    EXPECT_NEAR(HeightInFile(written), c.height, 1e-6) << c.args[0] << " " << c.args.size();
  }
  for (const std::string value : {"w", "Z", "", "+x", "--z"}) {
    const Outcome outcome = RunCommand({dir.File("tower.obj"), "--up", value}, scratch.path());
    EXPECT_EQ(outcome.status, 2) << value;
    EXPECT_EQ(
        outcome.err.rfind("ase-export: --up takes x, y, z, -x, -y or -z, not '" + value + "'\n", 0),
        0u)
        << outcome.err;
  }
  const Outcome missing = RunCommand({dir.File("tower.obj"), "--up"}, scratch.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.rfind("ase-export: --up needs an axis\n", 0), 0u) << missing.err;
}

TEST(ImportCommand, NoNumberInTheFileIsInfiniteOrNan) {
  TempDir dir;
  TempDir scratch;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  import_fixtures::TriangleValues position, overflow, normal, texCoords;
  position.positions[0] = -inf;
  overflow.positions[8] = 3e38f;
  overflow.scale = 2;
  normal.normals[1] = nan;
  texCoords.texCoords[5] = inf;
  struct Case {
    const char* file;
    const import_fixtures::TriangleValues& values;
    const char* message;  // after "ase-export: PATH: "
    bool written;
  };
  const Case cases[] = {
      {"position.gltf", position, "mesh \"Tri\", vertex 0: the position is not a finite number",
       false},
      {"overflow.gltf", overflow,
       "mesh \"Tri\", vertex 2: the position is beyond single precision once placed by its node",
       false},
      {"normal.gltf", normal,
       "warning: 1 vertex normal is not a finite number: replaced by the smoothed normal of the "
       "faces around it",
       true},
      {"uv.gltf", texCoords,
       "warning: 1 vertex has texture coordinates that are not finite numbers: written as 0", true},
  };
  for (const Case& c : cases) {
    WriteFile(dir.File(c.file), import_fixtures::GltfTriangle(c.values));
    const Outcome outcome =
        RunCommand({dir.File(c.file), "-o", dir.File("out.ase")}, scratch.path());
    EXPECT_EQ(outcome.status, c.written ? 0 : 1) << c.file;
    EXPECT_EQ(outcome.err, "ase-export: " + dir.File(c.file) + ": " + c.message + "\n");
    const std::string written = command_test::ReadAse(dir.File("out.ase"));
    EXPECT_EQ(!written.empty(), c.written) << c.file;
    EXPECT_EQ(import_fixtures::LineWithNonFiniteNumber(written), "") << c.file;
    std::remove(dir.File("out.ase").c_str());
  }
  // The check itself finds such numbers, and only outside quotes.
  EXPECT_EQ(import_fixtures::LineWithNonFiniteNumber("*A 1\n*MESH_VERTEX 0\t-nan\t0\t0\n"),
            "*MESH_VERTEX 0\t-nan\t0\t0");
  EXPECT_EQ(import_fixtures::LineWithNonFiniteNumber("*NODE_NAME \"inf nan\"\n*X 1\tinf\n"),
            "*X 1\tinf");
  EXPECT_EQ(import_fixtures::LineWithNonFiniteNumber("*NODE_NAME \"infinity\"\n*X 0.5\n"), "");
}

}  // namespace

namespace {

// The command, run again and again on an OBJ whose material library lies in
// a folder that the test swaps, as fast as it can, with a link to a folder
// outside: no run writes the outside library's texture name. (Read by a
// single check before the open, about a third of the runs did, under Wine
// too.)
TEST(ImportCommand, AFolderSwappedWithALinkOutsideLeaksNothing) {
  TempDir dir;
  TempDir scratch;
  const std::string models = dir.File("models"), outside = dir.File("outside");
  const std::string sw = models + "/sw", link = models + "/link";
  for (const std::string& folder : {models, sw, outside}) {
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  }
  WriteFile(sw + "/shop.mtl", "newmtl Paint\nmap_Kd inside.png\n");
  WriteFile(outside + "/shop.mtl", "newmtl Paint\nmap_Kd SECRET-7f3a.png\n");
  ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
  WriteFile(models + "/shop.obj",
            "mtllib sw/shop.mtl\nusemtl Paint\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  // Unswapped, the inside library is read, and the check below sees it.
  ASSERT_EQ(RunCommand({models + "/shop.obj", "-o", dir.File("out.ase")}, scratch).status, 0);
  ASSERT_NE(command_test::ReadAse(dir.File("out.ase")).find("inside.png"), std::string::npos);

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      syscall(SYS_renameat2, AT_FDCWD, sw.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    }
  });
  const int runs = command_test::UnderWindows() ? 80 : 300;
  int leaked = 0;
  for (int i = 0; i < runs; ++i) {
    RunCommand({models + "/shop.obj", "-o", dir.File("out.ase")}, scratch);
    if (command_test::ReadAse(dir.File("out.ase")).find("SECRET-7f3a") != std::string::npos) {
      ++leaked;
    }
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(leaked, 0) << "of " << runs << " runs";
}

// The files a 3D file refers to: read inside its own folder, or a read root,
// and otherwise taken as missing with one warning naming the reference,
// whether the import then fails or not.
TEST(ImportCommand, ReferencesOutsideTheReadRootsAreRefusedWithOneWarning) {
  TempDir dir;
  TempDir scratch;
  const std::string models = dir.File("models");
  const std::string shared = dir.File("shared");
  mkdir(models.c_str(), 0755);
  mkdir(shared.c_str(), 0755);
  WriteFile(shared + "/x.bin", import_fixtures::TriangleBufferFile());
  WriteFile(dir.File("private.mtl"), "newmtl Private\nmap_Kd private-texture.png\n");
  WriteFile(models + "/beside.bin", import_fixtures::TriangleBufferFile());
  WriteFile(models + "/outside.gltf", import_fixtures::GltfTriangleInBufferFile("../shared/x.bin"));
  WriteFile(models + "/beside.gltf", import_fixtures::GltfTriangleInBufferFile("beside.bin"));
  WriteFile(models + "/shop.obj",
            "mtllib ../private.mtl\nusemtl Private\n"
            "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const std::string refusal =
      ", outside the folders it may read (its own and those below it, "
      "and any --read-root); taken as missing\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // null: the library's own words
  };
  const std::string gltf = models + "/outside.gltf";
  const Case cases[] = {
      {{gltf},
       1,
       "ase-export: " + gltf + ": warning: the file refers to " + models + "/../shared/x.bin" +
           refusal + "ase-export: " + gltf +
           ": GLTF: could not open referenced file \"../shared/x.bin\"\n"},
      {{gltf, "--read-root", shared}, 0, ""},
      {{gltf, "--read-root", dir.path()}, 0, ""},
      {{models + "/beside.gltf"}, 0, ""},
      {{models + "/shop.obj"},
       0,
       "ase-export: " + models + "/shop.obj: warning: the file refers to " + models +
           "/../private.mtl" + refusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[2] : ""));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", dir.File("out.ase")});
    const Outcome outcome = RunCommand(args, scratch.path());
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    const std::string written = command_test::ReadAse(dir.File("out.ase"));
    EXPECT_EQ(written.empty(), c.status != 0);
    // The outside material library's texture is nowhere.
    EXPECT_EQ(written.find("private-texture"), std::string::npos);
    unlink(dir.File("out.ase").c_str());
  }
}

}  // namespace
