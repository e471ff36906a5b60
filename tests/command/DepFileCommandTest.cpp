// What a conversion read, as the command hands it on: the rules of
// --depfile, and the outputs that -n and --newer keep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "RunCommand.h"
#include "support/TestSupport.h"

namespace {

using command_test::Outcome;
using command_test::RunCommand;
using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;

// Sets the time `path` was last written to `seconds` after the epoch.
void SetWritten(const std::string& path, long seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

long WrittenAt(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_mtim.tv_sec) : -1;
}

// A glTF whose buffer lies in a file of a name with a space, a '$' and a
// '#', in a folder with a space; an OBJ with its material library; a model
// description, which reads nothing but itself.
struct Models {
  explicit Models(const TempDir& dir)
      : folder(dir.File("my models")),
        gltf(folder + "/ship.gltf"),
        bin(folder + "/ship $1#.bin"),
        obj(dir.File("box.obj")),
        mtl(dir.File("box.mtl")),
        json(dir.File("tri.json")) {
    EXPECT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteFile(gltf, import_fixtures::GltfTriangleInBufferFile("ship $1#.bin"));
    WriteFile(bin, import_fixtures::TriangleBufferFile());
    WriteFile(obj, "mtllib box.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Red\nf 1 2 3\n");
    WriteFile(mtl, "newmtl Red\nKd 1 0 0\n");
    WriteFile(json, command_test::kOneTriangle);
  }
  std::string folder, gltf, bin, obj, mtl, json;
};

// Each path as a rule writes it, by hand: a space as "\ ", '$' as "$$",
// '#' as "\#".
std::string Escaped(const std::string& path) {
  std::string text;
  for (const char c : path) {
    if (c == ' ' || c == '#') text += '\\';
    if (c == '$') text += '$';
    text += c;
  }
  return text;
}

TEST(DepFileCommand, NamesEveryFileEachConversionRead) {
  TempDir dir;
  const Models models(dir);
  const std::string out = dir.File("out");
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  const std::string depFile = dir.File("assets.d");
  const Outcome outcome =
      RunCommand({models.gltf, models.obj, models.json, "-o", out, "--depfile", depFile}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(ReadFileOrEmpty(depFile), Escaped(out + "/ship.ase") + ": " + Escaped(models.gltf) +
                                          " " + Escaped(models.bin) + "\n" + out +
                                          "/box.ase: " + models.obj + " " + models.mtl + "\n" +
                                          out + "/tri.ase: " + models.json + "\n");

  // A lone file with its picture: a rule for each output.
  if (command_test::DrawsPreviews()) {
    const std::string png = dir.File("box.png");
    const Outcome drawn = RunCommand(
        {models.obj, "-o", dir.File("box.ase"), "--preview", png, "--depfile", depFile}, dir);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_EQ(ReadFileOrEmpty(depFile), dir.File("box.ase") + ": " + models.obj + " " + models.mtl +
                                            "\n" + png + ": " + models.obj + " " + models.mtl +
                                            "\n");
  }
}

// A file that fails to convert still names what it read; the dependency
// file of a run that cannot be written is a failure of its own.
TEST(DepFileCommand, NamesWhatAFailedConversionReadAndFailsWhenItCannotBeWritten) {
  TempDir dir;
  const Models models(dir);
  WriteFile(models.bin, "short");
  const std::string depFile = dir.File("ship.d");
  const Outcome outcome = RunCommand({models.gltf, "--depfile", depFile}, dir);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(ReadFileOrEmpty(depFile), Escaped(models.folder + "/ship.ase") + ": " +
                                          Escaped(models.gltf) + " " + Escaped(models.bin) + "\n");

  // Over an input or an output: a usage error, nothing converted.
  for (const std::string& over : {models.obj, dir.File("box.ase")}) {
    const Outcome refused = RunCommand({models.obj, "--depfile", over}, dir);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "ase-export: --depfile " + over + " would write " +
                               (over == models.obj ? "" : "the output of ") + models.obj +
                               "\nTry 'ase-export --help' for more information.\n");
  }
  EXPECT_FALSE(testing_support::FileExists(dir.File("box.ase")));

  const std::string nowhere = dir.File("missing/ship.d");
  const Outcome unwritten = RunCommand({models.obj, "--depfile", nowhere}, dir);
  EXPECT_EQ(unwritten.status, 1);
  EXPECT_EQ(unwritten.err, "ase-export: " + nowhere +
                               ": the dependency file could not be written (No such file or "
                               "directory)\n");
  EXPECT_TRUE(testing_support::FileExists(dir.File("box.ase")));
}

TEST(DepFileCommand, NoClobberKeepsEveryExistingOutput) {
  TempDir dir;
  const Models models(dir);
  const std::string ship = models.folder + "/ship.ase";
  WriteFile(ship, "an earlier ship\n");
  const Outcome outcome = RunCommand({models.gltf, models.obj, "-n"}, dir);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "ase-export: " + models.gltf + ": kept: " + ship +
                             " exists (--no-clobber)\n"
                             "ase-export: 1 file written, 0 failed, 1 kept\n");
  EXPECT_EQ(ReadFileOrEmpty(ship), "an earlier ship\n");
  EXPECT_TRUE(testing_support::FileExists(dir.File("box.ase")));

  // Both there now: nothing converted, a lone file too.
  const std::string box = dir.File("box.ase");
  const std::string written = ReadFileOrEmpty(box);
  WriteFile(models.obj, "not a model any more");
  const Outcome lone = RunCommand({models.obj, "--no-clobber"}, dir);
  EXPECT_EQ(lone.status, 0);
  EXPECT_EQ(lone.err, "ase-export: " + models.obj + ": kept: " + box + " exists (--no-clobber)\n");
  EXPECT_EQ(ReadFileOrEmpty(box), written);
  // A note, which -q leaves out.
  const Outcome quiet = RunCommand({models.gltf, models.obj, "-n", "-q"}, dir);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");

  // The report counts them as kept.
  const std::string report = dir.File("report.json");
  ASSERT_EQ(RunCommand({models.gltf, models.obj, "-n", "--report", report}, dir).status, 0);
  const nlohmann::json document = nlohmann::json::parse(ReadFileOrEmpty(report));
  EXPECT_EQ(document["written"], 0);
  EXPECT_EQ(document["failed"], 0);
  EXPECT_EQ(document["kept"], 2);
  EXPECT_EQ(document["files"][1]["status"], "kept");
  EXPECT_EQ(document["files"][1]["reason"], "kept: " + box + " exists (--no-clobber)");
}

// --newer by the rules of the last run's dependency file: the buffer, the
// material library or the input written after the output converts it
// again; anything else does not.
TEST(DepFileCommand, NewerConvertsWhatChangedSinceByWhatItRead) {
  TempDir dir;
  const Models models(dir);
  const std::string depFile = dir.File("assets.d");
  const std::vector<std::string> run{models.gltf, models.obj, "--newer", "--depfile", depFile};
  const std::string ship = models.folder + "/ship.ase";
  const std::string box = dir.File("box.ase");
  ASSERT_EQ(RunCommand(run, dir).status, 0);
  const std::string rules = ReadFileOrEmpty(depFile);
  ASSERT_NE(rules, "");

  struct Case {
    std::string touched;  // written after the outputs ("" for none)
    std::string err;
  };
  const std::string shipKept = "ase-export: " + models.gltf + ": not converted: " + ship +
                               " is newer than what it is made of (--newer)\n";
  const std::string boxKept = "ase-export: " + models.obj + ": not converted: " + box +
                              " is newer than what it is made of (--newer)\n";
  const Case cases[] = {
      {"", shipKept + boxKept + "ase-export: 0 files written, 0 failed, 2 kept\n"},
      {models.bin, boxKept + "ase-export: 1 file written, 0 failed, 1 kept\n"},
      {models.mtl, shipKept + "ase-export: 1 file written, 0 failed, 1 kept\n"},
      {models.obj, shipKept + "ase-export: 1 file written, 0 failed, 1 kept\n"},
      {dir.File("unrelated.bin"),
       shipKept + boxKept + "ase-export: 0 files written, 0 failed, 2 kept\n"},
  };
  WriteFile(dir.File("unrelated.bin"), "x");
  for (const Case& c : cases) {
    for (const std::string& path :
         {models.gltf, models.bin, models.obj, models.mtl, dir.File("unrelated.bin")}) {
      SetWritten(path, 1000000000);
    }
    SetWritten(ship, 1000000100);
    SetWritten(box, 1000000100);
    if (!c.touched.empty()) SetWritten(c.touched, 1000000200);
    const Outcome outcome = RunCommand(run, dir);
    EXPECT_EQ(outcome.status, 0) << c.touched;
    EXPECT_EQ(outcome.err, c.err) << c.touched;
    // Converted again where it changed, kept elsewhere.
    EXPECT_EQ(WrittenAt(ship) > 1000000100, c.touched == models.bin) << c.touched;
    EXPECT_EQ(WrittenAt(box) > 1000000100, c.touched == models.mtl || c.touched == models.obj)
        << c.touched;
    // The rules of what was not converted are kept.
    EXPECT_EQ(ReadFileOrEmpty(depFile), rules) << c.touched;
  }

  // Without a rule for it, by its input alone: the buffer is not seen.
  const std::vector<std::string> alone{models.gltf, "--newer"};
  SetWritten(models.bin, 1000000300);
  EXPECT_EQ(RunCommand(alone, dir).err, shipKept);
  SetWritten(models.gltf, 1000000300);
  EXPECT_EQ(RunCommand(alone, dir).err, "");
  EXPECT_GT(WrittenAt(ship), 1000000300);
}

}  // namespace

namespace {

// The lines of `err` that begin with `prefix`, each without it.
std::vector<std::string> LinesAfter(const std::string& err, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < err.size()) {
    size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    at = end + 1;
  }
  return lines;
}

TEST(VerboseCommand, SaysWhatEachFileReadAndWroteWithCountsAndTimes) {
  TempDir dir;
  const Models models(dir);
  // A tetrahedron, to which --collision box adds one object.
  const std::string tetra = dir.File("tetra.json");
  WriteFile(tetra, R"({"materials": [{"name": "Stone"}], "meshes": [{"name": "Tetra",
    "materialIndex": 0, "vertices": [{}, {"position": [1, 0, 0]}, {"position": [0, 1, 0]},
    {"position": [0, 0, 1]}], "triangles": [{"corners": [0, 2, 1]}, {"corners": [0, 1, 3]},
    {"corners": [0, 3, 2]}, {"corners": [1, 2, 3]}]}]})");
  const std::string out = dir.File("tetra.ase");
  const Outcome outcome = RunCommand({tetra, "-v", "--collision", "box", "-o", out}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string counts = "1 render mesh, 4 vertices, 4 triangles, 1 material, ";
  const std::vector<std::string> lines = LinesAfter(outcome.err, "ase-export: " + tetra + ": ");
  ASSERT_EQ(lines.size(), 6u) << outcome.err;
  EXPECT_EQ(lines[0], "read " + tetra);
  EXPECT_EQ(lines[1], "after reading: " + counts + "0 collision objects");
  EXPECT_EQ(lines[2], "after scale, origin and triangle budget: " + counts + "0 collision objects");
  EXPECT_EQ(lines[3], "after collision: " + counts + "1 collision object");
  EXPECT_EQ(lines[4], "wrote " + out);
  // Each stage by its wall time, in the order they ran.
  const std::string time = "[0-9]+\\.[0-9]{3} s";
  EXPECT_TRUE(std::regex_match(lines[5], std::regex("times: read " + time + ", shape " + time +
                                                    ", collision " + time + ", export " + time)))
      << lines[5];

  // A 3D file: every file it read, in batch too.
  const Outcome batch = RunCommand({models.gltf, models.obj, "--verbose"}, dir);
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(LinesAfter(batch.err, "ase-export: " + models.gltf + ": read "),
            (std::vector<std::string>{models.gltf, models.bin}));
  EXPECT_EQ(LinesAfter(batch.err, "ase-export: " + models.obj + ": read "),
            (std::vector<std::string>{models.obj, models.mtl}));
  EXPECT_EQ(LinesAfter(batch.err, "ase-export: " + models.obj + ": wrote "),
            (std::vector<std::string>{dir.File("box.ase")}));

  // Without -v, none of these lines.
  const Outcome quiet = RunCommand({tetra, "--collision", "box", "-o", out}, dir);
  EXPECT_EQ(quiet.err, "");
}

}  // namespace
