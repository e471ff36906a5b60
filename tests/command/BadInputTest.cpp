// The command given bad input: one table of cases, each with its message and
// exit status, and no output file appearing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Privileges.h"
#include "RunCommand.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;

using command_test::Outcome;
using command_test::RunCommand;

using testing_support::kCommandReads3DFiles;

// What the command says of a 3D file: `message` where it reads them, else
// that it reads model descriptions only.
std::string Of3DFile(const char* message) {
  return kCommandReads3DFiles ? message
                              : "not a model description (.json); this ase-export is built without "
                                "the import library";
}
const char kNo3DFiles[] = "ase-export is built without the import library";

const char kGood[] =
    R"({"meshes": [{"vertices": [{}, {"position": [1, 0, 0]}, {"position": [0, 1, 0]}],
                    "triangles": [{"corners": [0, 1, 2]}]}]})";

// A description of one mesh of three vertices with `triangle` as its only
// triangle and `vertex` as its first vertex.
std::string OneTriangle(const std::string& vertex, const std::string& triangle) {
  return R"({"meshes": [{"vertices": [)" + vertex + R"(, {}, {}], "triangles": [)" + triangle +
         "]}]}";
}

enum class Setup { Text, Missing, Directory, Unreadable, Sparse1GiB, LinkToInput };

// A PLY file of 200 bytes whose header claims a billion vertices.
const char kPlyClaim[] =
    "ply\nformat ascii 1.0\nelement vertex 1000000000\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
    "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

// A binary STL file whose triangle count claims a billion triangles.
std::string StlClaim() {
  std::string stl(80, ' ');
  stl += std::string("\x00\xca\x9a\x3b", 4);  // 1,000,000,000 little-endian
  stl += std::string(50, '\0');
  return stl;
}

struct Case {
  const char* what;
  Setup setup;
  std::string contents;  // for Setup::Text and Setup::Unreadable
  std::string output;    // "" for the default output next to the input
  std::string message;   // the whole message after "ase-export: PATH: "
  bool exact = true;     // false: parts of the message, separated by '|'
  const char* inputName = "in.json";
};

// Runs one case and checks it; returns false (with `skipReason`) when the case
// cannot run here.
bool Check(const Case& c, std::string& skipReason);

TEST(BadInput, UnreadableFileAsAUserWithoutRights) {
  const Case unreadable{"unreadable file", Setup::Unreadable, kGood, "", "Permission denied"};
  std::string skipReason;
  if (!Check(unreadable, skipReason)) GTEST_SKIP() << skipReason;
}

TEST(BadInput, SmallFileClaimingABillionVertices) {
  if (!kCommandReads3DFiles) GTEST_SKIP() << kNo3DFiles;
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "under AddressSanitizer the command runs without its memory cap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "under AddressSanitizer the command runs without its memory cap";
#endif
#endif
  const Case claim{"PLY claiming a billion vertices",
                   Setup::Text,
                   kPlyClaim,
                   "",
                   "out of memory",
                   true,
                   "in.ply"};
  std::string skipReason;
  ASSERT_TRUE(Check(claim, skipReason)) << skipReason;
}

// The import library loops for ever on this damaged PLY file (a stray byte
// after its header); the command gives up within its time limit.
TEST(BadInput, FileTheImportLibraryNeverFinishesReading) {
  if (!kCommandReads3DFiles) GTEST_SKIP() << kNo3DFiles;
  std::string ply;
  ASSERT_TRUE(testing_support::ReadFile(
      std::string(SOURCE_DIR) + "/fuzz/findings/import-ply-endless-loop.ply", ply));
  TempDir dir;
  const std::string input = dir.File("in.ply");
  WriteFile(input, ply);
  const Outcome outcome = RunCommand({input, "--time-limit", "2"}, dir);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "ase-export: " + input + ": the file could not be read within 2 seconds\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"in.ply"});
}

// Damaged files on which the import library stops the process: with abort()
// on a failed check of its own (its OpenGEX reader's, on a colour of two
// components), or with a read outside its memory. The command ends with its
// one-line message, status 1 and no output instead, and that line alone. The PLY file whose one
// face has no corners once stopped the library's triangulation; its mesh,
// which can give no triangle, is now left out before that.
TEST(BadInput, FilesOnWhichTheImportLibraryStops) {
  if (!kCommandReads3DFiles) GTEST_SKIP() << kNo3DFiles;
  struct StopCase {
    const char* finding;
    const char* message;
  } const cases[] = {
      {"import-ogex-failed-library-check.ogex",
       "the import library stopped on a failed check of its own"},
      {"import-ply-library-crash.ply", "the import library crashed on this file"},
      {"import-ply-failed-library-check.ply", "the file holds no triangles"},
  };
  for (const StopCase& c : cases) {
    std::string bytes;
    ASSERT_TRUE(
        testing_support::ReadFile(std::string(SOURCE_DIR) + "/fuzz/findings/" + c.finding, bytes));
    TempDir dir;
    const std::string name = std::string("in") + std::strrchr(c.finding, '.');
    const std::string input = dir.File(name);
    WriteFile(input, bytes);
    const Outcome outcome = RunCommand({input}, dir);
    EXPECT_EQ(outcome.status, 1) << c.finding;
    // One line, the command's: nothing of the library's own words.
    EXPECT_EQ(outcome.err, "ase-export: " + input + ": " + c.message + "\n") << c.finding;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{name}) << c.finding;
  }
}

TEST(BadInput, EachGivesItsMessageAndStatusAndNoOutput) {
  const Case cases[] = {
      {"missing file", Setup::Missing, "", "", "No such file or directory"},
      {"empty file", Setup::Text, "", "", "the file is empty"},
      {"only white space", Setup::Text, " \n\t\r\n", "", "the file is empty"},
      {"malformed JSON", Setup::Text, R"({"meshes": [}])", "",
       "malformed JSON: parse error at line 1, column 13: syntax error while parsing value", false},
      {"truncated JSON", Setup::Text, R"({"meshes": [{"vertices": [{})", "",
       "malformed JSON: parse error at line 1|unexpected end of input", false},
      {"JSON then more", Setup::Text, std::string(kGood) + " {}", "",
       "malformed JSON: parse error at line 2|expected end of input", false},
      {"not-a-number literal", Setup::Text, OneTriangle(R"({"position": [NaN, 0, 0]})", "[]"), "",
       "malformed JSON: parse error at line 1|invalid literal", false},
      {"not UTF-8", Setup::Text, "{\"comment\": \"\xff\"}", "",
       "malformed JSON: parse error at line 1|ill-formed UTF-8", false},
      {"nested too deep", Setup::Text, std::string(40, '[') + std::string(40, ']'), "",
       "nested deeper than 16 levels"},
      {"top level not an object", Setup::Text, "[]", "",
       "not a model description: expected an object at the top, got an array"},
      {"meshes not an array", Setup::Text, R"({"meshes": {}})", "",
       "meshes: expected an array, got an object"},
      {"comment not a string", Setup::Text, R"({"comment": 5})", "",
       "comment: expected a string, got a number"},
      {"bone count not an integer", Setup::Text, R"({"boneCount": 1.5})", "",
       "boneCount: expected an integer, got a number"},
      {"position of two numbers", Setup::Text, OneTriangle(R"({"position": [1, 2]})", "[]"), "",
       "meshes[0].vertices[0].position: expected 3 numbers, got 2"},
      {"colour of five numbers", Setup::Text, R"({"materials": [{"ambient": [0, 0, 0, 1, 1]}]})",
       "", "materials[0].ambient: expected 3 or 4 numbers, got 5"},
      {"line break in a mesh name", Setup::Text,
       R"({"meshes": [{"name": "x\n}\n*GEOMOBJECT {", "vertices": [{}, {}, {}]}]})", "",
       "meshes[0].name: a line break cannot be written in the file"},
      {"carriage return in the comment", Setup::Text, R"({"comment": "a\rb"})", "",
       "comment: a line break cannot be written in the file"},
      {"unknown key at the top", Setup::Text, R"({"meshes": [], "scale": 2})", "",
       "not a model description: scale: unknown key"},
      {"another kind of JSON", Setup::Text, R"({"inherits": "base", "name": "Tank"})", "",
       "not a model description: inherits: unknown key"},
      {"unknown key in a mesh", Setup::Text, R"({"meshes": [{"colour": 1}]})", "",
       "meshes[0].colour: unknown key"},
      {"triangle without corners", Setup::Text, OneTriangle("{}", "{}"), "",
       "meshes[0].triangles[0].corners: missing"},
      {"corner past 65535", Setup::Text, OneTriangle("{}", R"({"corners": [70000, 1, 2]})"), "",
       "meshes[0].triangles[0].corners[0]: 70000 is outside 0..65535"},
      {"negative corner", Setup::Text, OneTriangle("{}", R"({"corners": [0, -1, 2]})"), "",
       "meshes[0].triangles[0].corners[1]: -1 is outside 0..65535"},
      {"corner not below the vertex count", Setup::Text,
       OneTriangle("{}", R"({"corners": [0, 1, 3]})"), "",
       "meshes[0].triangles[0].corners[2]: 3 is not below the mesh's 3 vertices"},
      {"smoothing group 256", Setup::Text,
       OneTriangle("{}", R"({"corners": [0, 1, 2], "smoothingGroup": 256})"), "",
       "meshes[0].triangles[0].smoothingGroup: 256 is outside 0..255"},
      {"smoothing group -1", Setup::Text,
       OneTriangle("{}", R"({"corners": [0, 1, 2], "smoothingGroup": -1})"), "",
       "meshes[0].triangles[0].smoothingGroup: -1 is outside 0..255"},
      {"coordinate past single precision", Setup::Text,
       OneTriangle(R"({"position": [1e39, 0, 0]})", "[]"), "",
       "meshes[0].vertices[0].position[0]: 1e+39 is outside single-precision range"},
      {"shininess past single precision", Setup::Text, R"({"materials": [{"shininess": -1e300}]})",
       "", "materials[0].shininess: -1e+300 is outside single-precision range"},
      {"frame count past int", Setup::Text, R"({"totalFrames": 4294967296})", "",
       "totalFrames: 4294967296 is outside -2147483648..2147483647"},
      {"a 1 GiB file that holds nothing", Setup::Sparse1GiB, "", "", "larger than 64 MiB"},
      {"3D file of an unknown type", Setup::Text, "solid", "", Of3DFile("unknown file type"), true,
       "in.xyzq"},
      {"OBJ corner past its vertices", Setup::Text, "v 0 0 0\nf 1 2 3\n", "",
       Of3DFile("OBJ: vertex index out of range"), true, "in.obj"},
      {"STL claiming a billion triangles", Setup::Text, StlClaim(), "",
       Of3DFile("Failed to determine STL storage representation"), !kCommandReads3DFiles, "in.stl"},
      {"output in a missing directory", Setup::Text, kGood, "missing/out.ase",
       "the file could not be written (No such file or directory)"},
      {"output is the input", Setup::Text, kGood, "in.json", "the output path is the input file"},
      {"output is a link to the input", Setup::LinkToInput, kGood, "link.ase",
       "the output path is the input file"},
  };

  int tried = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string skipReason;
    ASSERT_TRUE(Check(c, skipReason)) << skipReason;
    ++tried;
  }
  RecordProperty("bad_inputs_tried", tried + 2);  // and the two tests above
  std::printf("%d bad inputs tried here, besides the unreadable file and the PLY claim\n", tried);
}

bool Check(const Case& c, std::string& skipReason) {
  {
    TempDir scratch;  // stdout and stderr go here, outside the directory watched
    TempDir dir;
    const std::string input = dir.File(c.inputName);
    const std::string& program = command_test::CommandPath();
    bool unprivileged = false;
    switch (c.setup) {
      case Setup::Text:
        WriteFile(input, c.contents);
        break;
      case Setup::Missing:
        break;
      case Setup::Directory:
        EXPECT_EQ(mkdir(input.c_str(), 0755), 0);
        break;
      case Setup::Unreadable:
        WriteFile(input, c.contents);
        EXPECT_EQ(chmod(input.c_str(), 0), 0);
        unprivileged = true;
        break;
      case Setup::Sparse1GiB: {
        WriteFile(input, "");
        EXPECT_EQ(truncate(input.c_str(), 1LL << 30), 0);
        break;
      }
      case Setup::LinkToInput:
        WriteFile(input, c.contents);
        EXPECT_EQ(symlink("in.json", dir.File("link.ase").c_str()), 0);
        break;
    }
    const std::string output = c.output.empty() ? dir.File("in.ase") : dir.File(c.output);
    const std::string shownPath = c.message.rfind("the file could not", 0) == 0 ||
                                          c.output == "in.json" || c.output == "link.ase"
                                      ? output
                                      : input;
    const std::vector<std::string> before = dir.Entries();
    const std::vector<std::string> args = {input, "-o", output};

    Outcome outcome;
    if (unprivileged) {
      // Root reads any file: run the command as a user without rights, from
      // a copy of the program that user can reach.
      hardening::OpenToEveryone(dir.path());
      hardening::OpenToEveryone(scratch.path());
      // The user cannot create files in the scratch directory.
      for (const char* name : {".stdout", ".stderr"}) {
        WriteFile(scratch.File(name), "");
        EXPECT_EQ(chmod(scratch.File(name).c_str(), 0666), 0);
      }
      const std::string copy = scratch.File("ase-export");
      WriteFile(copy, ReadFileOrEmpty(program));
      EXPECT_EQ(chmod(copy.c_str(), 0755), 0);
      const std::string report = hardening::RunUnprivileged(
          [&](std::string& out) {
            const Outcome o = RunCommand(args, scratch.path(), copy);
            out = std::to_string(o.status) + "\n" + o.err;
          },
          skipReason);
      unlink(copy.c_str());
      if (!skipReason.empty()) return false;
      const size_t newline = report.find('\n');
      outcome.status = std::stoi(report.substr(0, newline));
      outcome.err = report.substr(newline + 1);
    } else {
      outcome = RunCommand(args, scratch);
    }

    EXPECT_EQ(outcome.status, 1) << outcome.err;
    const std::string prefix = "ase-export: " + shownPath + ": ";
    if (c.exact) {
      EXPECT_EQ(outcome.err, prefix + c.message + "\n");
    } else {
      // Each part separated by '|', in this order.
      EXPECT_EQ(outcome.err.rfind(prefix, 0), 0u) << outcome.err;
      size_t at = prefix.size();
      size_t from = 0;
      while (from <= c.message.size()) {
        const size_t bar = std::min(c.message.find('|', from), c.message.size());
        const std::string part = c.message.substr(from, bar - from);
        at = outcome.err.find(part, at);
        EXPECT_NE(at, std::string::npos) << "\"" << part << "\" in " << outcome.err;
        if (at == std::string::npos) break;
        from = bar + 1;
      }
      EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
    }
    EXPECT_EQ(dir.Entries(), before);
  }
  return true;
}

}  // namespace
