// ase-bench: how fast the export writes a large model, against a plain
// fprintf writer of the same lines, against writing the same bytes with one
// fwrite (the floor), and against the Open Asset Import Library's OBJ and
// ASCII PLY exporters on the same geometry; with --windows, also the
// plug-in module's RunExport under Wine, a Windows fprintf writer and the
// Windows floor on the same model; how long building its convex collision
// takes (ase-export --collision convex); and the whole command on the model
// written as GLB, PLY and OBJ files, its own work set against the
// library's read of the same files; with --windows-command, the Windows
// command under Wine on the GLB file against the Linux one. All in one run, the
// repetitions of every piece interleaved, the figures given as ratios of
// medians at the end.
//
// usage: ase-bench [--out-dir DIR] [--windows WIN32_BUILD [--plugin DLL]]
//                  [--command ASE_EXPORT]
//                  [--windows-command ASE_EXPORT_EXE --wine64-prefix DIR] [--smoke]
//   --out-dir  where the files go when there is no memory file system, and
//              those of the on-disk round
//   --windows  the cross build holding msASEKWExporter.dll and
//              bench/ase-bench-win.exe; Wine's settings come from the
//              environment
//   --plugin   another build of the module to time
//   --command  the ase-export to time on 3D files (default: this build's)
//   --windows-command  the cross-built ase-export.exe, timed on the GLB file
//              under Wine with the 64-bit prefix --wine64-prefix (made on
//              first use), against the Linux command's wall time
//   --smoke    every piece once on small models, no figures: exit 0 when
//              every file is as it must be and no export allocated
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AssimpScene.h"
#include "BenchRun.h"
#include "ExportToFile.h"

namespace exportbench {

Run run;

bool Failure(const std::string& what) {
  std::fprintf(stderr, "ase-bench: %s\n", what.c_str());
  run.failed = true;
  return false;
}

std::string Absolute(const std::string& path) {
  char resolved[4096];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

namespace {

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--smoke") {
      options.smoke = true;
    } else if ((arg == "--out-dir" || arg == "--windows" || arg == "--plugin" ||
                arg == "--command" || arg == "--windows-command" || arg == "--wine64-prefix") &&
               i + 1 < argc) {
      std::string& value = arg == "--out-dir"           ? options.outDir
                           : arg == "--windows"         ? options.windowsBuild
                           : arg == "--plugin"          ? options.plugIn
                           : arg == "--windows-command" ? options.windowsCommand
                           : arg == "--wine64-prefix"   ? options.wine64Prefix
                                                        : options.command;
      value = argv[++i];
    } else {
      return false;
    }
  }
  return options.windowsCommand.empty() == options.wine64Prefix.empty();
}

// The memory file system when /dev/shm has room for the largest file, else
// `fallback`. `memory` says which.
std::string ChooseParent(const std::string& fallback, unsigned long long room, bool& memory) {
  struct statvfs shm;
  memory = statvfs("/dev/shm", &shm) == 0 && access("/dev/shm", W_OK) == 0 &&
           static_cast<unsigned long long>(shm.f_bavail) * shm.f_frsize > room;
  return memory ? "/dev/shm" : fallback;
}

// The run's folders (in memory where there is room, and on the disk), the
// model and its first export, untimed. False, said on stderr, when one
// cannot be made.
bool PrepareRun(Bench& b) {
  // The largest file, at the large scaling model, is some 470 bytes per
  // triangle.
  // The run's files go to a directory of its own, removed again however
  // the run ends.
  const std::string parent = ChooseParent(
      b.options.outDir, 500ull * static_cast<unsigned long long>(b.scalingLarge) + (1ull << 30),
      run.memory);
  if (!b.scratch.Create(parent)) {
    std::fprintf(stderr, "ase-bench: cannot make a directory in %s\n", parent.c_str());
    return false;
  }
  run.dir = b.scratch.Path();
  std::printf("files: %s (%s)\n", run.dir.c_str(),
              run.memory ? "memory file system" : "no memory file system with room: a disk");
  // The on-disk round: the export and the floors again, in the build's
  // folder, where flushing to the disk costs what it costs the user.
  if (run.memory) {
    if (!b.diskScratch.Create(b.options.outDir)) {
      std::fprintf(stderr, "ase-bench: cannot make a directory in %s\n", b.options.outDir.c_str());
      return false;
    }
    run.diskDir = b.diskScratch.Path();
    std::printf("on-disk files: %s\n", run.diskDir.c_str());
  }

  run.model = bench::BuildBenchModel(bench::ShapeForTriangles(b.triangles));
  run.scene = bench::BuildAssimpScene(*run.model);
  // An export made beforehand, untimed: the floor writes its bytes, and every
  // timed file must hold the same.
  const std::string firstPath = run.dir + "/first.ase";
  if (!bench::ExportToFile(run.model, firstPath.c_str()).written ||
      !bench::ReadWholeFile(firstPath, run.fileBytes)) {
    std::fprintf(stderr, "ase-bench: cannot export into %s\n", run.dir.c_str());
    return false;
  }
  std::remove(firstPath.c_str());
  std::printf("model: %ld triangles, %ld vertices, %zu meshes, %zu bytes of ASE\n",
              bench::CountTriangles(*run.model), bench::CountVertices(*run.model),
              run.model->meshes.size(), run.fileBytes.size());
  return true;
}

}  // namespace
}  // namespace exportbench

int main(int argc, char** argv) {
  using namespace exportbench;
  // The child of the plain-read piece (see RunPlainRead).
  if (argc == 3 && std::strcmp(argv[1], "--plain-read") == 0) return bench::PlainReadMain(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "--measured") == 0) return bench::MeasuredMain(argc, argv);
  Bench b;
  if (!ParseOptions(argc, argv, b.options)) {
    std::fprintf(stderr,
                 "usage: ase-bench [--out-dir DIR] [--windows WIN32_BUILD [--plugin DLL]] "
                 "[--command ASE_EXPORT] "
                 "[--windows-command ASE_EXPORT_EXE --wine64-prefix DIR] [--smoke]\n");
    return 2;
  }
  b.triangles = b.options.smoke ? 50000 : 1000000;
  b.scalingSmall = b.options.smoke ? 50000 : 250000;
  b.scalingLarge = b.options.smoke ? 100000 : 4000000;
  b.self = Absolute("/proc/self/exe");
  if (!PrepareRun(b)) return 1;
  AddWriterPieces(b);
  if (!AddImportPieces(b) || !AddScalingPieces(b)) return 1;
  if (!b.options.windowsCommand.empty() && !AddWindowsCommandPieces(b)) return 1;
  if (!b.options.windowsBuild.empty() && !AddPlugInPieces(b)) return 1;

  const bool allRan =
      bench::RunInterleaved(b.contestants, [&](const bench::Contestant& c, const bench::Sample& s) {
        if (!b.options.smoke) {
          std::printf("  %-18s %8.3f s wall %8.3f s cpu %8.3f s system\n", c.name.c_str(), s.wall,
                      s.cpu, s.system);
        }
        std::fflush(stdout);
      });
  b.windows.reset();
  if (!b.commandInput.empty()) std::remove(b.commandInput.c_str());

  const bool allHold = PrintChecks(b, allRan);
  delete run.scene;
  delete run.model;
  if (b.options.smoke || !allRan) {
    std::printf("%s\n", allHold ? "smoke: every piece ran" : "smoke: FAILED");
    return allHold ? 0 : 1;
  }
  PrintFigures(b);
  return allHold ? 0 : 1;
}
