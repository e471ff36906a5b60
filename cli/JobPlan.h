// The plan of jobs: what each input is converted into, checked before any
// is converted.
#ifndef CLI_JOB_PLAN_H
#define CLI_JOB_PLAN_H

#include <map>
#include <string>
#include <vector>

#include "ClaimsFile.h"
#include "Options.h"

namespace cli {

// One input's conversion, with the run's settings for every file. A field
// added here or to FileSettings is handed to a Windows child too
// (JobTransfer.cpp).
struct Job : FileSettings {
  std::string input;
  std::string output;
  std::string png;                  // "" for no picture
  unsigned long importSeconds = 0;  // processor time allowed for its import
  std::string texturesDir;          // where its embedded textures go (an existing directory)
  bool texturesBeside = true;  // that is the ASE file's: materials name a texture by its file name
  // Why it is not converted, the words of the line printed for it when the
  // plan was made (its output clashes); "" for a job to run.
  std::string refused;
  // Why it is not converted though it could be, the words of the note
  // printed for it: its outputs are kept (-n, --newer). "" to convert it.
  std::string kept;
  // What the process converting it inherited, set before it runs: the run's
  // claims (TextureFiles.h), and where it leaves its report (ReportEntry.h),
  // a descriptor or a HANDLE's value, -1 for none.
  ClaimsHandle claims;
  long long reportEntry = -1;
};

// The processor time allowed for reading the 3D file at `input`: `seconds`
// when given, else a minute plus ten seconds per MiB. Real files read at
// megabytes a second; the import library can loop for ever on a damaged
// file (a PLY file with a stray byte after its header did).
unsigned long ImportSeconds(const std::string& input, unsigned long seconds);

// What each input is converted into. A directory input (with -r) gives a
// job for each readable file below it (DirectoryWalk.h) but ASE files, and
// but files of an extension other programs use too (.xml, .bin, .txt) that
// no reader of the library takes, each passed over with a line. Outputs keep
// their path below the directory under -o DIR, --preview DIR and --textures
// DIR; the folders they need are made once the plan holds. An ASE file that
// another input's conversion writes is not an input, nor is the report when
// a walk finds it: so the same command run again plans the same jobs and
// replaces their outputs. The plan depends on the command line and on the
// files as they are before the run only.
//
// The plan's own lines (a folder that cannot be read, a file passed over, a
// job refused) go to `lines`, whole, for the command to print once it goes
// on (a child that plans the run again prints none of them); when it
// returns 1 or 2 they are printed before its own line.
//
// In a batch, a job whose files would be written by another job too, or
// would land on an input, is kept with `refused` set, its line in `lines`,
// and the others run; an input given again is refused the second time. The
// files written are compared as the output file resolves them (WrittenKey).
// Returns -1 to go on, 1 when a folder cannot be made, or 2 after a usage
// error: a directory input without -r, or none with a readable file; with
// several inputs (or a directory), -o and --preview must name existing
// directories; --textures must name one; the report and the dependency
// file must not write an input or an output.
// `jobList` is replaced by the plan.
int PlanJobs(const Options& options, std::vector<Job>& jobList, std::vector<std::string>& lines);

}  // namespace cli

#endif  // CLI_JOB_PLAN_H
