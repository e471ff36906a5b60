// The ase-export command as a user runs it: exit status, its one line on
// stderr, and which files appear.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "support/TestSupport.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;

using command_test::kOneTriangle;
using command_test::Outcome;
using command_test::RunCommand;

// Only the last extension gives way to .ase: model.v2.json becomes model.v2.ase, so a dot inside
// the name survives.
TEST(Command, WritesTheFileNextToTheInputByDefault) {
  TempDir dir;
  WriteFile(dir.File("model.v2.json"), kOneTriangle);
  const Outcome outcome = RunCommand({dir.File("model.v2.json")}, dir);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const std::string written = command_test::ReadAse(dir.File("model.v2.ase"));
  // Searching backwards from position 0 can match only at position 0, so this asks whether the
  // file starts with the header, without scanning the rest.
  EXPECT_EQ(written.rfind("*3DSMAX_ASCIIEXPORT\t200\n", 0), 0u);
  EXPECT_NE(written.find("\t*NODE_NAME \"Tri\"\n"), std::string::npos);
  // The whole listing is compared, so a stray or temporary file left beside the output fails the
  // test as well.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"model.v2.ase", "model.v2.json"}));
}

// An input whose path is longer than the 260 characters of Windows' old
// limit (and than any one name may be) is read, a description and a 3D file
// alike.
TEST(Command, ReadsAnInputWhosePathIsBeyond260Characters) {
  TempDir dir;
  std::string deep = dir.path();
  // Each level adds a slash and 60 letters, 61 characters, so five levels add 305 and the path
  // passes 300 however short the temporary directory's own path is. Each name alone stays at 60,
  // well within the limit for one name.
  for (const char letter : {'a', 'b', 'c', 'd', 'e'}) {
    deep += "/" + std::string(60, letter);
    // mkdir makes a single level, so the parent must exist before the next round. A failure ends
    // the test here, as nothing below could work.
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  ASSERT_GT(deep.size(), 300u);
  WriteFile(deep + "/tri.json", kOneTriangle);
  // The object's name and its three corners match the description, so one check of the node name
  // serves both formats. OBJ counts its vertices from 1.
  WriteFile(deep + "/tri.obj", "o Tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  for (const char* name : {"tri.json", "tri.obj"}) {
    // A build of the command that does not read 3D files still has the description checked.
    if (std::string(name) == "tri.obj" && !testing_support::kCommandReads3DFiles) continue;
    // The output goes to a short path, so a failure here points to the reading of the long one.
    const Outcome outcome = RunCommand({deep + "/" + name, "-o", dir.File("out.ase")}, dir);
    EXPECT_EQ(outcome.status, 0) << name << ": " << outcome.err;
    EXPECT_EQ(outcome.err, "") << name;
    EXPECT_NE(command_test::ReadAse(dir.File("out.ase")).find("\t*NODE_NAME \"Tri\"\n"),
              std::string::npos)
        << name;
    // Without this, the second round could find the first round's output and pass though its own
    // run wrote nothing.
    unlink(dir.File("out.ase").c_str());
  }
}

TEST(Command, WritesWhereTheOutputOptionSays) {
  TempDir dir;
  // The extension in capitals is on purpose: the input must be taken as a description whatever the
  // case of its letters.
  WriteFile(dir.File("in.JSON"), kOneTriangle);
  const Outcome outcome = RunCommand({dir.File("in.JSON"), "-o", dir.File("out.txt")}, dir);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The name after -o is used as it stands: out.txt gets no .ase added, and no in.ase appears next
  // to the input.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.JSON", "out.txt"}));
}

TEST(Command, UsageErrorsHelpAndVersion) {
  TempDir dir;
  const Outcome help = RunCommand({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("usage: ase-export INPUT [-o OUTPUT|-] ", 0), 0u);
  // The newline and two blanks tie the match to the start of an option's own line, so a mention of
  // -j elsewhere does not count.
  EXPECT_NE(help.out.find("\n  -j, --jobs N "), std::string::npos);

  // The version request wins over an input named before it. At this point a.json has not been
  // written, so the answer cannot depend on the input being readable.
  const Outcome version = RunCommand({"a.json", "--version"}, dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "ase-export 1.0.0\n");
  EXPECT_EQ(version.err, "");

  // One line saying what was wrong, then where to look; nothing written.
  WriteFile(dir.File("a.json"), kOneTriangle);
  WriteFile(dir.File("b.json"), kOneTriangle);
  // The message is the bare reason; the loop adds the program's name before it and the pointer to
  // --help after it.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Some cases fix how arguments are split: -jx carries its value attached, and the -3 after
  // --jobs is taken as a value, not as another option. The message says -j even when the long form
  // was typed. 1e3 is refused because only plain whole numbers count. With two inputs, -o naming
  // an ordinary file and --preview naming a path that does not exist are both refused.
  const Case cases[] = {
      {{}, "no input file"},
      {{"a.json", "-o"}, "-o needs an output path"},
      {{"a.json", "--frobnicate"}, "unknown option --frobnicate"},
      {{"a.json", "-j"}, "-j needs a number of files"},
      {{"a.json", "-j", "0"}, "-j takes a number of files at a time from 1 to 256, not '0'"},
      {{"a.json", "-jx"}, "-j takes a number of files at a time from 1 to 256, not 'x'"},
      {{"a.json", "--jobs", "-3"}, "-j takes a number of files at a time from 1 to 256, not '-3'"},
      {{"a.json", "--time-limit", "0"},
       "--time-limit takes a whole number of seconds from 1 to 1000000, not '0'"},
      {{"a.json", "--time-limit", "1e3"},
       "--time-limit takes a whole number of seconds from 1 to 1000000, not '1e3'"},
      {{"a.json", "--up", "up"}, "--up takes x, y, z, -x, -y or -z, not 'up'"},
      {{dir.File("a.json"), dir.File("b.json"), "-o", dir.File("a.json")},
       "with several inputs, -o must name an existing directory: " + dir.File("a.json")},
      {{dir.File("a.json"), dir.File("b.json"), "--preview", dir.File("p.png")},
       "with several inputs, --preview must name an existing directory: " + dir.File("p.png")},
  };
  // Taken after the inputs are written, so that any difference later comes from a run of the
  // command.
  const std::vector<std::string> before = dir.Entries();
  for (const Case& c : cases) {
    // The --preview case depends on a build that draws pictures; in others it is skipped, since
    // its message could not be expected.
    const bool asksPreview = std::find(c.args.begin(), c.args.end(), "--preview") != c.args.end();
    if (asksPreview && !command_test::DrawsPreviews()) continue;
    const Outcome outcome = RunCommand(c.args, dir);
    EXPECT_EQ(outcome.status, 2) << c.message;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "ase-export: " + c.message + "\nTry 'ase-export --help' for more information.\n");
    EXPECT_EQ(dir.Entries(), before) << c.message;
  }
}

// The help's text of each option: its line and the lines that continue it,
// blanks run together.
std::string HelpEntry(const std::string& help, const std::string& option) {
  // The option must be the first name on its line, as "-j" is in "  -j, --jobs N". The match is by
  // prefix and the first hit wins, so pass a name that no earlier line begins with.
  const size_t start = help.find("\n  " + option);
  if (start == std::string::npos) return "";
  // The search below starts at end + 1, so beginning one past the entry's leading newline keeps
  // that newline from being found as its end.
  size_t end = start + 1;
  do {
    end = help.find('\n', end + 1);
  } while (end != std::string::npos && help.compare(end, 5, "\n    ") == 0);
  std::string entry;
  for (char c : help.substr(start + 1, end - start - 1)) {
    if (c == '\n') c = ' ';
    // A blank is kept only after a character that is not one, so "-j, --jobs N   convert" becomes
    // "-j, --jobs N convert". A range such as "1 to 256" is then found even where the help breaks
    // the line inside it.
    if (c != ' ' || (!entry.empty() && entry.back() != ' ')) entry.push_back(c);
  }
  return entry;
}

// Every option of the help stands in one of its usage lines, and each range
// the help gives is the one the command holds to.
TEST(Command, HelpShowsEveryOptionInItsFormsWithItsRange) {
  TempDir dir;
  const std::string help = RunCommand({"--help"}, dir).out;
  // The usage lines end at the first blank line. Adding 1 keeps the newline of the last of them,
  // which the search for a name before "\n" needs. Without any blank line, npos + 1 wraps to 0 and
  // the empty result stops the test at the next check.
  const std::string usage = help.substr(0, help.find("\n\n") + 1);
  ASSERT_FALSE(usage.empty());
  int optionLines = 0;
  for (size_t line = help.find("\n  -"); line != std::string::npos;
       line = help.find("\n  -", line + 1)) {
    ++optionLines;
    // "  -j, --jobs N   convert ...": the names before the description.
    const std::string names = help.substr(line + 3, help.find("  ", line + 3) - line - 3);
    bool inUsage = false;
    size_t at = 0;
    // Splits the names at blanks and commas: "-j, --jobs N" gives -j, --jobs and N, and N is
    // passed over because it has no dash.
    while (at < names.size()) {
      size_t end = names.find_first_of(" ,", at);
      if (end == std::string::npos) end = names.size();
      const std::string name = names.substr(at, end - at);
      if (name.rfind("-", 0) == 0) {
        for (const char* after : {" ", "]", "\n"}) {
          // The character after the name must match too, or --preview would be found inside
          // --preview-size. One form found is enough for the whole option line, as the result only
          // gathers hits.
          inUsage |= usage.find(" " + name + after) != std::string::npos ||
                     usage.find("[" + name + after) != std::string::npos;
        }
      }
      at = names.find_first_not_of(" ,", end);
      if (at == std::string::npos) break;
    }
    EXPECT_TRUE(inUsage) << names << " is in no usage line:\n" << usage;
  }
  // Guards the loop itself: if the help's layout changed and no option line were found, the checks
  // above would pass without testing anything.
  EXPECT_GE(optionLines, 12);

  WriteFile(dir.File("a.json"), kOneTriangle);
  struct Range {
    // The values just outside the range stand beside its ends, so an end that is off by one shows
    // up. The further arguments in also are passed along with the option on each run.
    std::string option, help, lowest, highest, belowLowest, aboveHighest;
    std::vector<std::string> also;
    bool needsPreview;
  };
  // Each refused picture size breaks the range on one side only: 199x200 by its width, 200x8193 by
  // its height. The two accepted sizes pair the smallest side with the largest, both ways round.
  // The most triangles allowed is the largest signed 32-bit number, so the value above it also
  // tests overflow in reading.
  const Range ranges[] = {
      {"-j", "1 to 256", "1", "256", "0", "257", {}, false},
      {"--time-limit", "1 to 1000000", "1", "1000000", "0", "1000001", {}, false},
      {"--hull-vertices", "4 to 255", "4", "255", "3", "256", {"--collision", "convex"}, false},
      {"--max-triangles", "1 to 2147483647", "1", "2147483647", "0", "2147483648", {}, false},
      {"--preview-size",
       "each side 200 to 8192",
       "200x8192",
       "8192x200",
       "199x200",
       "200x8193",
       {"--preview", dir.File("a.png")},
       true},
  };
  for (const Range& r : ranges) {
    // The help text is checked before the skip below, so it is covered in builds without previews
    // as well.
    EXPECT_NE(HelpEntry(help, r.option).find(r.help), std::string::npos)
        << HelpEntry(help, r.option);
    if (r.needsPreview && !command_test::DrawsPreviews()) continue;
    for (const std::string* value : {&r.lowest, &r.highest, &r.belowLowest, &r.aboveHighest}) {
      std::vector<std::string> args = {dir.File("a.json"), r.option, *value};
      args.insert(args.end(), r.also.begin(), r.also.end());
      const Outcome outcome = RunCommand(args, dir);
      // Compares addresses, not texts: the pointer says which member is being tried, so the
      // expectation does not hang on how the value is spelled.
      const bool inRange = value == &r.lowest || value == &r.highest;
      EXPECT_EQ(outcome.status, inRange ? 0 : 2)
          << r.option << " " << *value << ": " << outcome.err;
    }
  }
}

// The option names in `text` ("-o", "--output"), each once, sorted.
std::vector<std::string> OptionNames(const std::string& text) {
  // Walks from dash to dash and reads the name that follows each one. Text that is not an option,
  // such as a lone dash or a hyphen inside a word, must drop out here, because the caller compares
  // the two lists exactly.
  std::vector<std::string> names;
  for (size_t at = 0; (at = text.find('-', at)) != std::string::npos;) {
    // A dash begins an option only at the start of the text or after a blank, backtick, newline or
    // opening bracket. The dash in "OUTPUT|-" does not.
    const bool startsWord = at == 0 || text[at - 1] == ' ' || text[at - 1] == '`' ||
                            text[at - 1] == '\n' || text[at - 1] == '[';
    size_t end = at + 1;
    if (end < text.size() && text[end] == '-') ++end;
    const size_t nameStart = end;
    // Dashes belong to the name only after its first letter, as in --time-limit. The cast matters
    // because isalpha is undefined for negative values, which bytes outside ASCII may be where
    // char is signed.
    while (end < text.size() && (std::isalpha(static_cast<unsigned char>(text[end])) != 0 ||
                                 (end > nameStart && text[end] == '-'))) {
      ++end;
    }
    const bool isLong = nameStart == at + 2;
    // After a single dash exactly one letter is allowed: "-o" counts, "-abc" does not. After two
    // dashes any length above zero will do.
    if (startsWord && end > nameStart && (isLong || end == nameStart + 1)) {
      names.push_back(text.substr(at, end - at));
    }
    // The end lies at least one past the dash, so the walk moves on even when no name followed.
    at = end;
  }
  // unique drops only equal neighbours, so the sort has to come first.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// The README's table of options names each option of the help, and no
// other: the first column of each row against the names before each
// description of the help.
TEST(Command, TheReadmeTableNamesEveryOptionOfTheHelp) {
  TempDir dir;
  const std::string help = RunCommand({"--help"}, dir).out;
  std::string helpNames;
  for (size_t line = help.find("\n  -"); line != std::string::npos;
       line = help.find("\n  -", line + 1)) {
    // Only the part before the description is taken, so an option that a description merely
    // mentions does not count as listed.
    helpNames += help.substr(line + 2, help.find("  ", line + 3) - line - 2) + "\n";
  }
  const std::string readme = ReadFileOrEmpty(std::string(SOURCE_DIR) + "/README.md");
  const size_t table = readme.find("| option | takes | without it |\n|---|---|---|\n");
  ASSERT_NE(table, std::string::npos);
  std::string readmeNames;
  // The first row looked at is the separator under the headings, which the loop accepts and then
  // skips. It stops at the first line that is no table row, so options named further down in the
  // README are not read.
  for (size_t row = readme.find('\n', table) + 1;
       readme.compare(row, 2, "|-") == 0 || readme.compare(row, 3, "| `") == 0;
       row = readme.find('\n', row) + 1) {
    if (readme.compare(row, 2, "|-") == 0) continue;
    // Takes the first column: from after "| " up to the next " |". The name keeps its backtick in
    // front, which OptionNames accepts as the start of a word.
    readmeNames += readme.substr(row + 2, readme.find(" |", row + 2) - row - 2) + "\n";
  }
  // Two empty lists would compare equal, so a minimum is asked for first.
  EXPECT_GE(OptionNames(helpNames).size(), 20u) << helpNames;
  EXPECT_EQ(OptionNames(readmeNames), OptionNames(helpNames)) << readmeNames;
}

TEST(Command, FailuresPrintOneLineAndWriteNothing) {
  TempDir dir;
  WriteFile(dir.File("empty-model.json"), "{\"comment\": \"nothing here\"}");
  // The mesh has a triangle but no vertices, so even corner 0 is out of range.
  WriteFile(dir.File("bad.json"), R"({"meshes": [{"triangles": [{"corners": [0, 1, 2]}]}]})");
  WriteFile(dir.File("good.json"), kOneTriangle);
  const std::string missingDir = dir.File("no/such/dir/out.ase");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The input is recognised as the output under another spelling too, as ./good.json shows, so
  // comparing the two paths as text would not be enough. The name of 300 letters is refused with a
  // message of its own instead of the system's.
  const Case cases[] = {
      {{dir.File("missing.json")}, dir.File("missing.json") + ": No such file or directory"},
      {{dir.File("bad.json")},
       dir.File("bad.json") +
           ": meshes[0].triangles[0].corners[0]: 0 is not below the mesh's 0 vertices"},
      {{dir.File("empty-model.json")},
       dir.File("empty-model.json") + ": the model is empty: it has no vertex"},
      {{dir.File("good.json"), "-o", missingDir},
       missingDir + ": the file could not be written (No such file or directory)"},
      {{dir.File("good.json"), "-o", dir.File("good.json")},
       dir.File("good.json") + ": the output path is the input file"},
      {{dir.File("good.json"), "-o", dir.File("./good.json")},
       dir.File("./good.json") + ": the output path is the input file"},
      {{dir.File("good.json"), "-o", dir.File(std::string(300, 'x'))},
       dir.File(std::string(300, 'x')) + ": path longer than 255 characters"},
  };
  const std::vector<std::string> before = dir.Entries();
  for (const Case& c : cases) {
    const Outcome outcome = RunCommand(c.args, dir);
    // A failed conversion ends with 1 and a single line. Status 2 and the pointer to --help are
    // for usage errors.
    EXPECT_EQ(outcome.status, 1) << c.message;
    EXPECT_EQ(outcome.err, "ase-export: " + c.message + "\n");
    EXPECT_EQ(dir.Entries(), before) << c.message;
  }
  // The listing compares names only; this shows that the cases naming the input as output left its
  // content alone.
  EXPECT_EQ(ReadFileOrEmpty(dir.File("good.json")), kOneTriangle);
}

TEST(Command, SaysInOneLineThatTextsWereChanged) {
  TempDir dir;
  // In a raw string the backslashes are JSON's own. Three texts need changing: the comment, the
  // file name and the material name. The comment holds two quotation marks and a tab but counts
  // once, as texts are counted and not characters. The texture path's backslash is not at its end,
  // so it stays and is not counted.
  WriteFile(dir.File("in.json"),
            R"({"comment": "Tank \"A\"\t2", "fileName": "odd {1}.model",
                "materials": [{"name": "Mat\\", "diffuseTexture": "maps\\stone.png"}],
                "meshes": [{"name": "Hull", "vertices": [{}, {}, {}],
                            "triangles": [{"corners": [0, 1, 2]}]}]})");
  const Outcome outcome = RunCommand({dir.File("in.json")}, dir);
  // Changed texts are only a warning: the file is written and the status stays 0.
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "ase-export: " + dir.File("in.json") +
                             ": warning: 3 texts hold quotation marks, control characters, "
                             "backslashes at their end or (in the file name) braces, written as "
                             "', blanks, /, ( and )\n");
  const std::string written = command_test::ReadAse(dir.File("in.ase"));
  EXPECT_NE(written.find("\n*COMMENT \"Tank 'A' 2\"\n"), std::string::npos);
  EXPECT_NE(written.find("\n\t*SCENE_FILENAME odd (1).model\n"), std::string::npos);
  EXPECT_NE(written.find("\t\t\t*MATERIAL_NAME \"Mat/\"\n"), std::string::npos);
  EXPECT_NE(written.find("\t\t\t\t*BITMAP \"maps\\stone.png\"\n"), std::string::npos);
}

// Texts the host's buffers cannot hold whole are cut on a character
// boundary, with one warning line for each kind of text.
TEST(Command, CutsLongTextsOfADescriptionOnACharacterBoundary) {
  TempDir dir;
  const std::string umlauts = std::string(30, 'a') + "\xC3\x84\xC3\x84";  // byte 31 is inside
  // A braced list of name and value pairs becomes a JSON object, any other an array, so one pair
  // of braces more or less changes the document. The empty vertex is spelled out as an object
  // because bare braces would give null. The texture path is 254 letters and one two-byte
  // character, 256 bytes against a limit of 255.
  const nlohmann::json description = {
      {"comment", std::string(300, 'c')},
      {"materials",
       {{{"name", umlauts}, {"diffuseTexture", std::string(254, 't') + "\xC3\xA9"}},
        {{"name", umlauts}}}},
      {"meshes",
       {{{"name", "Box_" + umlauts},
         {"vertices",
          {nlohmann::json::object(), {{"position", {1, 0, 0}}}, {{"position", {0, 1, 0}}}}},
         {"triangles", {{{"corners", {0, 1, 2}}}}}},
        {{"name", umlauts},
         {"vertices",
          {nlohmann::json::object(), {{"position", {1, 0, 0}}}, {{"position", {0, 1, 0}}}}},
         {"triangles", {{{"corners", {0, 1, 2}}}}}}}}};
  WriteFile(dir.File("long.json"), description.dump());
  const Outcome outcome = RunCommand({dir.File("long.json")}, dir);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string prefix = "ase-export: " + dir.File("long.json") + ": warning: ";
  // Exact comparison also fixes the order of the warnings and their grammar: two names "are", one
  // path "is". Names are counted by use, so the same material name given twice makes 2.
  EXPECT_EQ(
      outcome.err,
      prefix +
          "2 mesh names are longer than an ASE file allows (31 bytes): cut on a character boundary "
          "(collision prefixes stay)\n" +
          prefix +
          "2 material names are longer than an ASE file allows (31 bytes): cut on a character "
          "boundary\n" +
          prefix +
          "1 texture path is longer than an ASE file allows (255 bytes): cut on a character "
          "boundary\n" +
          prefix +
          "1 comment is longer than an ASE file allows (254 bytes): cut on a character boundary\n");
  const std::string written = command_test::ReadAse(dir.File("long.ase"));
  const std::string cutName = std::string(30, 'a');  // the first umlaut would end at byte 32
  // The merged object is named after the first mesh.
  EXPECT_NE(written.find("\t*NODE_NAME \"Box_" + std::string(27, 'a') + "\"\n"), std::string::npos);
  EXPECT_NE(written.find("\t\t\t*MATERIAL_NAME \"" + cutName + "\"\n"), std::string::npos);
  // Byte 255 would be the first half of the last character, so the path ends at 254, one short of
  // its limit.
  EXPECT_NE(written.find("\t\t\t\t*BITMAP \"" + std::string(254, 't') + "\"\n"), std::string::npos);
  EXPECT_NE(written.find("*COMMENT \"" + std::string(254, 'c') + "\"\n"), std::string::npos);
}

// One wording for a model with nothing to export, with collision asked for
// or not.
TEST(Command, AnEmptyModelIsToldOneWayOnEveryPath) {
  TempDir dir;
  WriteFile(dir.File("none.json"), R"({"meshes": []})");
  WriteFile(dir.File("hollow.json"), R"({"meshes": [{"name": "Hollow"}]})");
  // The two files are empty in different ways: one has no mesh at all, the other a mesh without
  // vertices. The collision options must not bring up a complaint of their own first.
  const std::vector<std::string> calls[] = {
      {dir.File("none.json")},
      {dir.File("none.json"), "--collision", "box"},
      {dir.File("hollow.json"), "--collision", "convex-each"},
  };
  for (const std::vector<std::string>& args : calls) {
    const Outcome outcome = RunCommand(args, dir);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "ase-export: " + args[0] + ": the model is empty: it has no vertex\n");
  }
}

TEST(Command, OneInputGoesIntoTheDirectoryThatTheOutputOptionNames) {
  TempDir dir;
  WriteFile(dir.File("in.v2.json"), kOneTriangle);
  const std::string out = dir.File("out");
  // The directory has to exist before the run, since that is what makes -o mean a place for the
  // output and not its name.
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  const Outcome outcome = RunCommand({dir.File("in.v2.json"), "-o", out}, dir);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  // The name inside the directory follows the same rule as without -o: only the last extension is
  // replaced.
  EXPECT_EQ(testing_support::DirectoryEntries(out), std::vector<std::string>{"in.v2.ase"});
}

}  // namespace

namespace {

// Control characters in a file name or in a text quoted from the file show
// as escapes: every message is one line, and none can pass for another.
TEST(Command, EveryMessageIsOneLineWhateverTheNamesHold) {
  TempDir dir;
  // Printed as it stands, this name would end its own line and add one that looks like the
  // command's closing summary. No such file is written, so the name comes back in an error.
  const std::string forged = "x.json: done\nase-export: 9 files written, 0 failed\n";
  WriteFile(dir.File("two\nlines.json"), "{\"meshes\": [");
  // The key holds JSON's escape for the character 1, which becomes a real control character once
  // parsed and has to be escaped again in the message.
  WriteFile(dir.File("tab\there.json"), "{\"bad\\u0001key\": 1}");
  WriteFile(dir.File("good.json"), kOneTriangle);
  WriteFile(dir.File("file\n"), "");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string prefix = "ase-export: " + dir.path() + "/";
  // Newline and tab show as \n and \t, other control characters as \x and two hex digits. The
  // first file's text is 12 characters long, so the parser reports its end at column 13. In the
  // last case the escaped newline belongs to the name, and the real one after it ends the message.
  const Case cases[] = {
      {{dir.File("two\nlines.json")},
       1,
       prefix + "two\\nlines.json: malformed JSON: parse error at line 1, column 13: syntax error "
                "while parsing value - unexpected end of input; expected '[', '{', or a literal\n"},
      {{dir.File("tab\there.json")},
       1,
       prefix + "tab\\there.json: not a model description: bad\\x01key: unknown key\n"},
      {{dir.File(forged)},
       1,
       prefix + "x.json: done\\nase-export: 9 files written, 0 failed\\n: " +
           "No such file or directory\n"},
      {{dir.File("good.json"), "-o", dir.File("no\x1b[2Jdir/a.ase")},
       1,
       prefix + "no\\x1b[2Jdir/a.ase: the file could not be written (No such file or directory)\n"},
      // A file, which is no directory for several inputs' outputs (a missing
      // one would be made).
      {{dir.File("good.json"), dir.File("tab\there.json"), "-o", dir.File("file\n")},
       2,
       "ase-export: with several inputs, -o must name an existing directory: " + dir.path() +
           "/file\\n\nTry 'ase-export --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // Each run gets a fresh directory of its own, apart from the one that holds the inputs.
    TempDir scratch;
    const Outcome outcome = RunCommand(c.args, scratch);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
  }
}

}  // namespace
