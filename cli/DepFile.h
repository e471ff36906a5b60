// The dependency file of --depfile: one Make rule per output, naming the
// input and every file its conversion read, in the form compilers write with
// -MD -MF, which Make, Ninja and CMake's DEPFILE read:
//
//   out/ship.ase: models/ship.gltf models/ship.bin
//
// The rules of the last run are read back too, for --newer and for the
// outputs a run does not convert again.
#ifndef CLI_DEP_FILE_H
#define CLI_DEP_FILE_H

#include <map>
#include <string>
#include <vector>

#include "JobRunner.h"

namespace cli {

// A path as a rule holds it: a space (and the backslashes right before
// it, doubled) as "\ ", '#' as "\#", '$' as "$$"; Make and Ninja read it
// back as the path. "" for a path no rule can hold (a tab, a line end).
std::string RulePath(const std::string& path);

// The rules of `text`, each target with its prerequisites in their order,
// as RulePath wrote them (continued lines joined, escapes undone). A
// target given again gets the prerequisites of both.
std::map<std::string, std::vector<std::string>> ParseRules(const std::string& text);

// The rules of the file at `path`: none when it cannot be read.
std::map<std::string, std::vector<std::string>> ReadDepFile(const std::string& path);

// The text of the rules for the jobs of a run, in plan order, one line per
// output that is a file (the ASE file, and its picture when it draws one):
// the prerequisites are what its conversion read (`ends`), or, for a job
// not converted this time, its rule in `previous`, or its input alone. A
// job refused by the plan has none. A path no rule can hold is left out,
// and named in `unwritable`.
std::string DepFileText(const std::vector<Job>& jobList, const std::vector<JobEnd>& ends,
                        const std::map<std::string, std::vector<std::string>>& previous,
                        std::vector<std::string>& unwritable);

// Writes the rules of the run into `path`, replaced only once written
// completely. Returns 0, or 1 after the line saying why it was not written.
int WriteDepFile(const std::string& path, const std::vector<Job>& jobList,
                 const std::vector<JobEnd>& ends,
                 const std::map<std::string, std::vector<std::string>>& previous);

}  // namespace cli

#endif  // CLI_DEP_FILE_H
