// The rules of --depfile: paths escaped as Make and Ninja read them, read
// back as written, and one rule per output of a run.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DepFile.h"

namespace {

using Rules = std::map<std::string, std::vector<std::string>>;

TEST(DepFile, EscapesPathsAsMakeAndNinjaReadThem) {
  const struct {
    std::string path, rule;
  } cases[] = {
      {"models/ship.bin", "models/ship.bin"},
      {"my models/ship.bin", "my\\ models/ship.bin"},
      {"a  b", "a\\ \\ b"},
      {"price$1.bin", "price$$1.bin"},
      {"#1.png", "\\#1.png"},
      // Backslashes before a space are doubled, others kept.
      {"dir\\ x", "dir\\\\\\ x"},
      {"C:\\models\\ship.bin", "C:\\models\\ship.bin"},
      {"a\\#b", "a\\\\#b"},
      // No rule holds these.
      {"tab\there", ""},
      {"two\nlines", ""},
      {"cr\r", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::RulePath(c.path), c.rule) << c.path;
}

TEST(DepFile, ReadsRulesBackAsWritten) {
  const struct {
    std::string text;
    Rules rules;
  } cases[] = {
      {"out.ase: in.gltf in.bin\n", {{"out.ase", {"in.gltf", "in.bin"}}}},
      {"my\\ out.ase: my\\ in.gltf price$$1.bin \\#1.png dir\\\\\\ x C:\\m\\a.bin\n",
       {{"my out.ase", {"my in.gltf", "price$1.bin", "#1.png", "dir\\ x", "C:\\m\\a.bin"}}}},
      // Continued lines, CR LF ends, two rules, a comment, a target without
      // prerequisites, two targets of one rule.
      {"a.ase: a.obj \\\r\n  a.mtl\r\n# a note\nb.ase:\nc.ase c.png: c.gltf\n",
       {{"a.ase", {"a.obj", "a.mtl"}}, {"c.ase", {"c.gltf"}}, {"c.png", {"c.gltf"}}}},
      // An even run of backslashes before a space is kept, and the space
      // ends the path, as Ninja reads it.
      {"x.ase: a\\\\ b\n", {{"x.ase", {"a\\\\", "b"}}}},
      {"d:\\out.ase: d:\\in.obj", {{"d:\\out.ase", {"d:\\in.obj"}}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::ParseRules(c.text), c.rules) << c.text;
  for (const std::string path : {"my models/ship $1#.bin", "a\\ b", "x\\\\ y", "z\\#"}) {
    const Rules back = cli::ParseRules("out.ase: " + cli::RulePath(path) + "\n");
    EXPECT_EQ(back, (Rules{{"out.ase", {path}}})) << path;
  }
}

TEST(DepFile, WritesOneRulePerOutputOfTheRun) {
  std::vector<cli::Job> jobs(5);
  std::vector<cli::JobEnd> ends(5);
  jobs[0].input = "ship.gltf";
  jobs[0].output = "out/ship.ase";
  jobs[0].png = "pictures/ship.png";
  ends[0].filesRead = {"ship.gltf", "ship data.bin"};
  // Not converted this time: the last run's rule, or the input alone.
  jobs[1].input = "box.obj";
  jobs[1].output = "out/box.ase";
  jobs[1].kept = "kept";
  jobs[2].input = "cone.obj";
  jobs[2].output = "out/cone.ase";
  jobs[2].kept = "kept";
  // Refused by the plan, and written to standard output: no rule.
  jobs[3].input = "clash.obj";
  jobs[3].output = "out/clash.ase";
  jobs[3].refused = "not converted";
  jobs[4].input = "piped.obj";
  jobs[4].output = "-";
  ends[4].filesRead = {"piped.obj"};
  const Rules previous{{"out/box.ase", {"box.obj", "box.mtl"}}, {"out/gone.ase", {"gone.obj"}}};
  std::vector<std::string> unwritable;
  EXPECT_EQ(cli::DepFileText(jobs, ends, previous, unwritable),
            "out/ship.ase: ship.gltf ship\\ data.bin\n"
            "pictures/ship.png: ship.gltf ship\\ data.bin\n"
            "out/box.ase: box.obj box.mtl\n"
            "out/cone.ase: cone.obj\n");
  EXPECT_TRUE(unwritable.empty());

  ends[0].filesRead.push_back("odd\tname.bin");
  EXPECT_EQ(cli::DepFileText({jobs[0]}, {ends[0]}, {}, unwritable),
            "out/ship.ase: ship.gltf ship\\ data.bin\n"
            "pictures/ship.png: ship.gltf ship\\ data.bin\n");
  EXPECT_EQ(unwritable, (std::vector<std::string>{"odd\tname.bin", "odd\tname.bin"}));
}

}  // namespace
