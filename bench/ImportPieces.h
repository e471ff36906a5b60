// The benchmark's import pieces: the whole command on a generated 3D file,
// its time split by the command's own stage reports, and the import
// library's read of the same file alone.
#ifndef BENCH_IMPORT_PIECES_H
#define BENCH_IMPORT_PIECES_H

#include <string>
#include <vector>

#include "Measure.h"
#include "MemModel.h"

namespace bench {

// A 3D file written for the import pieces.
struct SceneFile {
  std::string format;  // "glb", "ply", "obj", "stl": the pieces' names
  std::string path;
  long long bytes = 0;
};

// Writes the render meshes of `model`, merged into one mesh of positions,
// normals, texture coordinates and triangles, into `dir` as NAME.glb
// (binary glTF), NAME.ply (binary), NAME.obj and NAME.stl (binary, its
// corners each triangle's own with the face's normal), through the
// library's exporters; only those of `formats` when it is not empty. False,
// with `error` set, when one cannot be written.
bool WriteSceneFiles(const msModel& model, const std::string& dir, std::vector<SceneFile>& files,
                     std::string& error, const std::string& name = "bench",
                     const std::vector<std::string>& formats = {});

// One run of the command: its process's times (its children's included) and
// what its stage lines say of the library's read and of the export.
struct CommandRun {
  Sample whole;
  Sample read;      // the "read" stage
  Sample exported;  // the "export" stage
  long peakKb = 0;  // the largest resident set of the command's processes
  // The import path's own work: the whole less the read and the export.
  Sample Own() const;
};

// Runs `command INPUT -o OUTPUT` with ASE_EXPORT_STAGE_TIMES set to
// `stagesPath` (removed before and after) and its standard error into
// `stderrPath`, through `self` (this program) in its --measured mode, so
// that the peak resident set is the command's own and not this process's,
// which a child forked from it would start with. False, with `error` set,
// when the command fails or does not report a read and an export.
bool RunCommand(const std::string& self, const std::string& command, const std::string& input,
                const std::string& output, const std::string& stagesPath,
                const std::string& stderrPath, CommandRun& run, std::string& error);

// The Windows command: `exe INPUT -o OUTPUT` under Wine, the paths as its
// drive Z: names them, with the 64-bit
// Wine prefix `prefix` (made on first use; its server kept running by
// KeepWineServer), through `self` in its --measured mode as RunCommand runs
// the Linux command, its standard error into `stderrPath`. `sample` gets the
// wall time, which is what a user waits for: Wine's server does part of the
// process's work, and its processor time is not the process's. False, with
// `error` set, when the command fails.
bool RunWindowsCommand(const std::string& self, const std::string& exe, const std::string& prefix,
                       const std::string& input, const std::string& output,
                       const std::string& stderrPath, Sample& sample, std::string& error);

// Starts the Wine server of `prefix` (a folder, which Wine fills on its
// first run) to run until it is told to end, or, with `keep` false, ends it: between the runs of
// the Windows command it stays, as a Windows system stays up between the commands a user runs.
// False when Wine cannot be run.
bool KeepWineServer(const std::string& prefix, bool keep);

// The library's plain read of `path` (ReadFile without post-processing), in
// a process of its own that `self` starts with `--plain-read PATH`, through
// its --measured mode: the whole process's times and its peak resident set.
bool RunPlainRead(const std::string& self, const std::string& path, Sample& sample, long& peakKb,
                  std::string& error);

// The child's side of RunPlainRead: reads `path` and returns the exit status.
int PlainReadMain(const char* path);

// `--measured RESULT PROGRAM [ARG...]`: runs PROGRAM in a child of this
// small process, writes its user and system seconds and its peak resident
// kilobytes (its own children's included) into the file RESULT, and returns
// its exit status (127 when it cannot run, 128 and more for a signal).
int MeasuredMain(int argc, char** argv);

// The library reading `path` as the import has it read (the same settings
// and post-processing), timed in this process; the scene's release is not.
bool TimeLibraryRead(const std::string& path, Sample& sample, std::string& error);

}  // namespace bench

#endif  // BENCH_IMPORT_PIECES_H
