// The run's report for --report: one JSON document with the outcome of each
// input. Its fields are kept stable; a change to them raises kReportVersion.
#ifndef CLI_REPORT_H
#define CLI_REPORT_H

#include <string>
#include <vector>

#include "MemModel.h"

namespace cli {

constexpr int kReportVersion = 1;

// What the written file holds.
struct ModelCounts {
  long long meshes = 0;  // render meshes
  long long vertices = 0;
  long long triangles = 0;
  long long materials = 0;
  long long collisionObjects = 0;
};

struct FileReport {
  std::string input;
  std::string ase;                    // the ASE file's path
  std::string preview;                // the picture's path, "" for none
  std::vector<std::string> textures;  // the texture files written
  bool written = false;
  bool kept = false;                  // not converted: its outputs are kept (-n, --newer)
  std::string reason;                 // why not, in the words of its line, when not written
  std::vector<std::string> warnings;  // the warning lines' words, without the prefix
  bool counted = false;               // counts holds the exported model's
  ModelCounts counts;
  bool simplified = false;  // the simplifier ran
  long long trianglesBefore = 0;
  long long trianglesAfter = 0;
  double simplifyError = 0.0;  // reached, as a fraction of the model's size
  double seconds = 0.0;        // wall time of the file's conversion
};

// The counts of `model` as the export writes it: render meshes and their
// vertices and triangles, the materials, the collision meshes.
ModelCounts CountModel(const msModel& model);

// One file's report as a JSON object, on one line: what a child process
// hands to the command's process. In texts that are not UTF-8, each byte
// that is not part of a character is written as "\xHH"
// (common::Utf8Shown), as the lines show it; a text that is comes back from
// ParseFileReport as it was.
std::string FileReportJson(const FileReport& report);

// Reads back what FileReportJson wrote. Returns false on anything else.
bool ParseFileReport(const std::string& json, FileReport& report);

// The whole document for `files`, in their order, indented, with a closing
// newline:
//   {"version": 1, "written": N, "failed": N, "files": [ ...each file... ]}
// ("kept": N after "failed" when some were kept)
// Each file: "input", "status" ("written", "failed", or "kept" for one
// whose outputs were kept as they were), "reason" (failed and kept only), "outputs" {"ase",
// "preview" (or null), "textures" [...]}, "warnings" [...], "counts" {"meshes", "vertices",
// "triangles", "materials", "collisionObjects"} (or null when the file was not read),
// "simplification" {"trianglesBefore", "trianglesAfter", "error"} (or null
// when it did not run) and "seconds".
std::string RunReportJson(const std::vector<FileReport>& files);

// Whether `start`, the first bytes of a file, begin a report of this
// command: an object whose first two keys are "version" and "written", as
// the report writes them (no model description has either key).
bool BeginsAsRunReport(const std::string& start);

}  // namespace cli

#endif  // CLI_REPORT_H
