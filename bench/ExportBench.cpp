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
#include <assimp/scene.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AssimpScene.h"
#include "BenchModel.h"
#include "CollisionBuild.h"
#include "CollisionCheck.h"
#include "ExportToFile.h"
#include "Files.h"
#include "ImportPieces.h"
#include "Measure.h"
#include "ReferenceWriter.h"
#include "SceneImport.h"
#include "Sections.h"
#include "WindowsHalf.h"

namespace {

struct Options {
  std::string outDir = "bench-output";
  std::string windowsBuild;
  std::string plugIn;
  std::string command = ASE_BENCH_COMMAND;
  std::string windowsCommand;
  std::string wine64Prefix;
  bool smoke = false;
};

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

std::string Absolute(const std::string& path) {
  char resolved[4096];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// The memory file system when /dev/shm has room for the largest file, else
// `fallback`. `memory` says which.
std::string ChooseParent(const std::string& fallback, unsigned long long room, bool& memory) {
  struct statvfs shm;
  memory = statvfs("/dev/shm", &shm) == 0 && access("/dev/shm", W_OK) == 0 &&
           static_cast<unsigned long long>(shm.f_bavail) * shm.f_frsize > room;
  return memory ? "/dev/shm" : fallback;
}

struct Run {
  bool memory = false;
  std::string dir;
  std::string diskDir;  // the on-disk round's, when `dir` is in memory
  msModel* model = nullptr;
  aiScene* scene = nullptr;
  std::string fileBytes;  // the export's file, for the floor and the checks
  long allocations = 0;
  long windowsAllocations = 0;
  long long objBytes = 0;
  long long plyBytes = 0;
  bool failed = false;
};

Run run;

bool Failure(const std::string& what) {
  std::fprintf(stderr, "ase-bench: %s\n", what.c_str());
  run.failed = true;
  return false;
}

// Before each write to a disk, the dirty pages of earlier ones go out, so
// that no write is slowed by the writeback of another.
void Settle(const std::string& path) {
  if (!run.memory || path.compare(0, run.diskDir.size() + 1, run.diskDir + "/") == 0) sync();
}

// One export of `model` into `path`; the check of the file and its removal
// are not timed.
bool TimeExport(msModel& model, const std::string& path, bool checkText, bench::Sample& sample,
                long long* bytes = nullptr) {
  std::remove(path.c_str());
  Settle(path);
  bench::ExportResult result;
  sample = bench::Measure([&] { result = bench::ExportToFile(&model, path.c_str()); });
  if (!result.written) {
    return Failure("the export to " + path + " failed" +
                   (result.reason.empty() ? "" : ": " + result.reason));
  }
  if (result.allocations > run.allocations) run.allocations = result.allocations;
  const bool same = !checkText || bench::FileHolds(path, run.fileBytes);
  if (bytes != nullptr) *bytes = bench::FileSize(path);
  std::remove(path.c_str());
  return same || Failure("an export differs from the first one");
}

bool TimePrintf(const std::string& path, bench::Sample& sample) {
  std::remove(path.c_str());
  Settle(path);
  bool written = false;
  sample = bench::Measure([&] { written = bench::WriteReferenceAse(run.model, path.c_str()); });
  const bool same = written && bench::FileHolds(path, run.fileBytes);
  std::remove(path.c_str());
  if (!written) return Failure("the fprintf writer failed");
  return same || Failure("the fprintf writer's file differs from the export");
}

// One fwrite of the file's bytes; with `sync`, flushed to the disk as well,
// as the export does before it replaces the target.
bool TimeFloor(const std::string& path, bool sync, bench::Sample& sample) {
  std::remove(path.c_str());
  Settle(path);
  bool written = false;
  sample = bench::Measure([&] {
    std::FILE* f = std::fopen(path.c_str(), "w");
    written = f != nullptr &&
              std::fwrite(run.fileBytes.data(), 1, run.fileBytes.size(), f) == run.fileBytes.size();
    if (written && sync) written = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    if (f != nullptr && std::fclose(f) != 0) written = false;
  });
  std::remove(path.c_str());
  return written ||
         Failure(std::string("the floor write failed: ") + std::strerror(errno) + " " + path);
}

bool TimeAssimp(const char* format, const std::string& path, const std::string& mtlPath,
                long long& bytes, bench::Sample& sample) {
  std::remove(path.c_str());
  Settle(path);
  std::string error;
  bool written = false;
  sample = bench::Measure(
      [&] { written = bench::ExportWithAssimp(*run.scene, format, path.c_str(), error); });
  bytes = bench::FileSize(path);
  std::remove(path.c_str());
  if (!mtlPath.empty()) {  // the OBJ exporter writes its materials beside the geometry
    bytes += bench::FileSize(mtlPath);
    std::remove(mtlPath.c_str());
  }
  return written || Failure(std::string(format) + " export failed: " + error);
}

// What --collision convex adds to an export: the model's own collision
// meshes checked (it has none left) and one hull of every render vertex
// built, on a copy of the model without its collision meshes (not timed).
bool TimeCollisionConvex(bench::Sample& sample) {
  msModel model = *run.model;
  model.meshes.erase(
      std::remove_if(model.meshes.begin(), model.meshes.end(),
                     [](const msMesh& m) { return ase::IsCollisionMeshName(m.name.c_str()); }),
      model.meshes.end());
  size_t faults = 0;
  collision::BuildOutcome outcome;
  sample = bench::Measure([&] {
    faults = collision::CheckCollisionMeshes(model).size();
    outcome = collision::BuildCollision(model, collision::CollisionKind::kConvex,
                                        collision::kDefaultHullVertices);
  });
  return (faults == 0 && outcome.meshesAdded == 1) || Failure("the convex collision was not built");
}

double Ratio(double a, double b) { return b > 0.0 ? a / b : 0.0; }

// The triangles of the render meshes, which the scene files hold.
double RenderTriangles(const msModel& model) {
  size_t triangles = 0;
  for (const msMesh& mesh : model.meshes) {
    if (!ase::IsCollisionMeshName(mesh.name.c_str())) triangles += mesh.triangles.size();
  }
  return static_cast<double>(triangles);
}

// A ratio of processor times, with the ratio of wall times beside it.
void PrintRatio(const char* name, const bench::Sample& a, const bench::Sample& b,
                double scale = 1.0) {
  std::printf("ratio %s %.2f (wall %.2f)\n", name, Ratio(a.cpu, b.cpu) * scale,
              Ratio(a.wall, b.wall) * scale);
}

}  // namespace

int main(int argc, char** argv) {
  // The child of the plain-read piece (see RunPlainRead).
  if (argc == 3 && std::strcmp(argv[1], "--plain-read") == 0) return bench::PlainReadMain(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "--measured") == 0) return bench::MeasuredMain(argc, argv);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: ase-bench [--out-dir DIR] [--windows WIN32_BUILD [--plugin DLL]] "
                 "[--command ASE_EXPORT] "
                 "[--windows-command ASE_EXPORT_EXE --wine64-prefix DIR] [--smoke]\n");
    return 2;
  }
  const int triangles = options.smoke ? 50000 : 1000000;
  const int scalingSmall = options.smoke ? 50000 : 250000;
  const int scalingLarge = options.smoke ? 100000 : 4000000;
  const auto repetitions = [&](int count) { return options.smoke ? 1 : count; };

  // The largest file, at the large scaling model, is some 470 bytes per
  // triangle.
  // The run's files go to a directory of its own, removed again however
  // the run ends.
  bench::ScratchDirectory scratch;
  const std::string parent = ChooseParent(
      options.outDir, 500ull * static_cast<unsigned long long>(scalingLarge) + (1ull << 30),
      run.memory);
  if (!scratch.Create(parent)) {
    std::fprintf(stderr, "ase-bench: cannot make a directory in %s\n", parent.c_str());
    return 1;
  }
  run.dir = scratch.Path();
  const std::string exportPath = run.dir + "/export.ase";
  const std::string scalingPath = run.dir + "/scaling.ase";
  const std::string printfPath = run.dir + "/printf.ase";
  const std::string floorPath = run.dir + "/floor.ase";
  const std::string objPath = run.dir + "/assimp.obj";
  const std::string mtlPath = run.dir + "/assimp.mtl";
  const std::string plyPath = run.dir + "/assimp.ply";
  std::printf("files: %s (%s)\n", run.dir.c_str(),
              run.memory ? "memory file system" : "no memory file system with room: a disk");
  // The on-disk round: the export and the floors again, in the build's
  // folder, where flushing to the disk costs what it costs the user.
  bench::ScratchDirectory diskScratch;
  if (run.memory) {
    if (!diskScratch.Create(options.outDir)) {
      std::fprintf(stderr, "ase-bench: cannot make a directory in %s\n", options.outDir.c_str());
      return 1;
    }
    run.diskDir = diskScratch.Path();
    std::printf("on-disk files: %s\n", run.diskDir.c_str());
  }

  run.model = bench::BuildBenchModel(bench::ShapeForTriangles(triangles));
  run.scene = bench::BuildAssimpScene(*run.model);
  // An export made beforehand, untimed: the floor writes its bytes, and every
  // timed file must hold the same.
  const std::string firstPath = run.dir + "/first.ase";
  if (!bench::ExportToFile(run.model, firstPath.c_str()).written ||
      !bench::ReadWholeFile(firstPath, run.fileBytes)) {
    std::fprintf(stderr, "ase-bench: cannot export into %s\n", run.dir.c_str());
    return 1;
  }
  std::remove(firstPath.c_str());
  std::printf("model: %ld triangles, %ld vertices, %zu meshes, %zu bytes of ASE\n",
              bench::CountTriangles(*run.model), bench::CountVertices(*run.model),
              run.model->meshes.size(), run.fileBytes.size());

  std::vector<bench::Contestant> contestants;
  const auto add = [&](std::string name, int count, std::function<bool(bench::Sample&)> piece) {
    contestants.push_back(
        bench::Contestant{std::move(name), repetitions(count), std::move(piece), {}});
  };
  add("export", 7, [&](bench::Sample& s) { return TimeExport(*run.model, exportPath, true, s); });
  add("printf", 3, [&](bench::Sample& s) { return TimePrintf(printfPath, s); });
  add("floor", 7, [&](bench::Sample& s) { return TimeFloor(floorPath, false, s); });
  add("floor-synced", 5, [&](bench::Sample& s) { return TimeFloor(floorPath, true, s); });
  add("assimp-obj", 3,
      [&](bench::Sample& s) { return TimeAssimp("obj", objPath, mtlPath, run.objBytes, s); });
  add("assimp-ply", 3,
      [&](bench::Sample& s) { return TimeAssimp("ply", plyPath, "", run.plyBytes, s); });
  add("collision-convex", 5, [&](bench::Sample& s) { return TimeCollisionConvex(s); });
  if (!run.diskDir.empty()) {
    const std::string diskExport = run.diskDir + "/export.ase";
    const std::string diskFloor = run.diskDir + "/floor.ase";
    add("disk-export", 5,
        [diskExport](bench::Sample& s) { return TimeExport(*run.model, diskExport, true, s); });
    add("disk-floor", 5, [diskFloor](bench::Sample& s) { return TimeFloor(diskFloor, false, s); });
    add("disk-floor-synced", 5,
        [diskFloor](bench::Sample& s) { return TimeFloor(diskFloor, true, s); });
  }
  // The model as 3D files for the import pieces, written beforehand.
  std::vector<bench::SceneFile> sceneFiles;
  std::string sceneError;
  if (!bench::WriteSceneFiles(*run.model, run.dir, sceneFiles, sceneError)) {
    std::fprintf(stderr, "ase-bench: %s\n", sceneError.c_str());
    return 1;
  }
  std::vector<std::vector<bench::Sample>> importOwn(sceneFiles.size());
  // Peak resident sets, in kilobytes, of the command and of the plain read.
  std::vector<std::vector<double>> convertPeaks(sceneFiles.size());
  std::vector<std::vector<double>> readPeaks(sceneFiles.size());
  // The model each file converts into, made beforehand for the export alone.
  std::vector<std::unique_ptr<msModel>> converted;
  const std::string self = Absolute("/proc/self/exe");
  for (size_t f = 0; f < sceneFiles.size(); ++f) {
    const bench::SceneFile& file = sceneFiles[f];
    std::printf("%s file: %lld bytes\n", file.format.c_str(), file.bytes);
    sceneimport::ImportNotes notes;
    std::string importError;
    converted.emplace_back(sceneimport::ImportSceneFile(file.path, notes, importError));
    if (converted.back() == nullptr) {
      std::fprintf(stderr, "ase-bench: cannot import %s: %s\n", file.path.c_str(),
                   importError.c_str());
      return 1;
    }
    // The conversion's floor: the library's plain read of the file, and the
    // export alone of the model it converts into.
    add("plain-" + file.format, 3, [&, f](bench::Sample& s) {
      std::string error;
      long peak = 0;
      if (!bench::RunPlainRead(self, sceneFiles[f].path, s, peak, error)) return Failure(error);
      readPeaks[f].push_back(static_cast<double>(peak));
      return true;
    });
    add("export-" + file.format, 3, [&, f](bench::Sample& s) {
      return TimeExport(*converted[f], run.dir + "/export-" + sceneFiles[f].format + ".ase", false,
                        s);
    });
    add("import-" + file.format, 3, [&, f](bench::Sample& s) {
      const bench::SceneFile& input = sceneFiles[f];
      const std::string output = run.dir + "/import-" + input.format + ".ase";
      bench::CommandRun command;
      std::string error;
      const bool ran =
          bench::RunCommand(self, options.command, input.path, output, run.dir + "/stages.txt",
                            run.dir + "/command-errors.txt", command, error);
      std::remove(output.c_str());
      if (!ran) return Failure(error);
      s = command.whole;
      importOwn[f].push_back(command.Own());
      convertPeaks[f].push_back(static_cast<double>(command.peakKb));
      return true;
    });
    add("read-" + file.format, 3, [&, f](bench::Sample& s) {
      std::string error;
      return bench::TimeLibraryRead(sceneFiles[f].path, s, error) ||
             Failure("the library cannot read " + sceneFiles[f].path + ": " + error);
    });
  }
  std::unique_ptr<msModel> smallModel(
      bench::BuildBenchModel(bench::ShapeForTriangles(scalingSmall)));
  std::unique_ptr<msModel> largeModel(
      bench::BuildBenchModel(bench::ShapeForTriangles(scalingLarge)));
  long long smallBytes = 0;
  long long largeBytes = 0;
  add("scaling-small", 7, [&](bench::Sample& s) {
    return TimeExport(*smallModel, scalingPath, false, s, &smallBytes);
  });
  add("scaling-large", 3, [&](bench::Sample& s) {
    return TimeExport(*largeModel, scalingPath, false, s, &largeBytes);
  });
  // The whole conversion of the large model's GLB, against that of the
  // model's (import-glb), per triangle.
  std::vector<bench::SceneFile> largeFiles;
  if (!bench::WriteSceneFiles(*largeModel, run.dir, largeFiles, sceneError, "large", {"glb"})) {
    std::fprintf(stderr, "ase-bench: %s\n", sceneError.c_str());
    return 1;
  }
  add("import-large-glb", 3, [&](bench::Sample& s) {
    const std::string output = run.dir + "/import-large-glb.ase";
    bench::CommandRun command;
    std::string error;
    const bool ran =
        bench::RunCommand(self, options.command, largeFiles[0].path, output,
                          run.dir + "/stages.txt", run.dir + "/command-errors.txt", command, error);
    std::remove(output.c_str());
    s = command.whole;
    return ran || Failure(error);
  });

  // The Windows command on the model's GLB file under Wine, against the
  // Linux command on the same file, both by wall time. The file is read from
  // the on-disk folder (the Windows command under Wine does not read files
  // in /dev/shm) and the ASE goes to the run's folder. Each command runs
  // once beforehand, untimed: that makes the Wine prefix, and the Windows
  // command's file must be the Linux one's with CR LF.
  bool windowsCommandIdentical = false;
  // The kept server of the Windows command's prefix ends with the run,
  // however the run ends.
  struct KeptWineServer {
    std::string prefix;
    ~KeptWineServer() {
      if (!prefix.empty()) bench::KeepWineServer(prefix, false);
    }
  } keptWineServer;
  std::string commandInput;
  if (!options.windowsCommand.empty()) {
    const std::string exe = Absolute(options.windowsCommand);
    mkdir(options.wine64Prefix.c_str(), 0755);
    const std::string prefix = Absolute(options.wine64Prefix);
    // Before any run: a server of the prefix already running would refuse
    // to be made persistent.
    if (bench::KeepWineServer(prefix, true)) keptWineServer.prefix = prefix;
    std::string glbBytes;
    commandInput = (run.diskDir.empty() ? run.dir : run.diskDir) + "/command.glb";
    std::FILE* copy = nullptr;
    bool copied = bench::ReadWholeFile(sceneFiles[0].path, glbBytes) &&
                  (copy = std::fopen(commandInput.c_str(), "wb")) != nullptr &&
                  std::fwrite(glbBytes.data(), 1, glbBytes.size(), copy) == glbBytes.size();
    if (copy != nullptr && std::fclose(copy) != 0) copied = false;
    if (!copied) {
      std::fprintf(stderr, "ase-bench: cannot copy the GLB file to %s\n", commandInput.c_str());
      return 1;
    }
    const std::string linuxPath = run.dir + "/linux-command.ase";
    const std::string windowsPath = run.dir + "/windows-command.ase";
    bench::CommandRun linuxRun;
    bench::Sample windowsRun;
    std::string error;
    std::string linuxBytes;
    if (!bench::RunCommand(self, options.command, commandInput, linuxPath, run.dir + "/stages.txt",
                           run.dir + "/command-errors.txt", linuxRun, error) ||
        !bench::ReadWholeFile(linuxPath, linuxBytes) ||
        !bench::RunWindowsCommand(self, exe, prefix, commandInput, windowsPath,
                                  run.dir + "/windows-errors.txt", windowsRun, error)) {
      std::fprintf(stderr, "ase-bench: %s\n", error.c_str());
      return 1;
    }
    windowsCommandIdentical = bench::FileHolds(windowsPath, bench::WithCrLf(linuxBytes));
    std::remove(linuxPath.c_str());
    std::remove(windowsPath.c_str());
    std::printf("windows command: %s\n", exe.c_str());
    add("linux-command-glb", 5, [&](bench::Sample& s) {
      const std::string output = run.dir + "/linux-command-glb.ase";
      bench::CommandRun command;
      std::string reason;
      const bool ran =
          bench::RunCommand(self, options.command, commandInput, output, run.dir + "/stages.txt",
                            run.dir + "/command-errors.txt", command, reason);
      std::remove(output.c_str());
      s = command.whole;
      return ran || Failure(reason);
    });
    add("win-command-glb", 5, [&, exe, prefix](bench::Sample& s) {
      const std::string output = run.dir + "/win-command-glb.ase";
      std::string reason;
      const bool ran = bench::RunWindowsCommand(self, exe, prefix, commandInput, output,
                                                run.dir + "/windows-errors.txt", s, reason);
      std::remove(output.c_str());
      return ran || Failure(reason);
    });
  }

  std::unique_ptr<bench::WindowsHalf> windows;
  bool windowsIdentical = false;
  if (!options.windowsBuild.empty()) {
    const std::string exe = Absolute(options.windowsBuild + "/bench/ase-bench-win.exe");
    const std::string plugIn = Absolute(
        options.plugIn.empty() ? options.windowsBuild + "/msASEKWExporter.dll" : options.plugIn);
    windows = std::make_unique<bench::WindowsHalf>();
    std::string error;
    if (!windows->Start(exe, plugIn, run.dir, triangles, error)) {
      std::fprintf(stderr, "ase-bench: %s\n", error.c_str());
      return 1;
    }
    std::printf("windows: %s\n", plugIn.c_str());
    // The plug-in's file is the Linux one with CR LF.
    const std::string checkPath = run.dir + "/win-check.ase";
    windowsIdentical = bench::FileHolds(checkPath, bench::WithCrLf(run.fileBytes));
    if (!windowsIdentical) {
      const std::string linuxPath = run.dir + "/linux-check.ase";
      std::FILE* f = std::fopen(linuxPath.c_str(), "wb");
      const std::string expected = bench::WithCrLf(run.fileBytes);
      std::fwrite(expected.data(), 1, expected.size(), f);
      std::fclose(f);
      std::string difference;
      bench::FilesIdentical(checkPath, linuxPath, difference);
      std::fprintf(stderr, "ase-bench: the plug-in's file against the Linux one: %s\n",
                   difference.c_str());
      std::remove(linuxPath.c_str());
    }
    std::remove(checkPath.c_str());
    for (const char* piece : {"export", "printf", "floor"}) {
      add(std::string("win-") + piece, std::strcmp(piece, "printf") == 0 ? 3 : 7,
          [&windows, piece](bench::Sample& s) {
            std::string reason;
            long allocations = 0;
            if (!windows->Time(piece, s, allocations, reason)) return Failure(reason);
            if (allocations > run.windowsAllocations) run.windowsAllocations = allocations;
            return true;
          });
    }
  }

  const bool allRan =
      bench::RunInterleaved(contestants, [&](const bench::Contestant& c, const bench::Sample& s) {
        if (!options.smoke) {
          std::printf("  %-18s %8.3f s wall %8.3f s cpu %8.3f s system\n", c.name.c_str(), s.wall,
                      s.cpu, s.system);
        }
        std::fflush(stdout);
      });
  windows.reset();
  if (!commandInput.empty()) std::remove(commandInput.c_str());

  bool allHold = allRan && !run.failed && run.allocations == 0 && run.windowsAllocations == 0 &&
                 (options.windowsBuild.empty() || windowsIdentical) &&
                 (options.windowsCommand.empty() || windowsCommandIdentical);
  std::printf("every export and printf file %s\n",
              allRan && !run.failed ? "identical to the first export" : "NOT as it must be");
  if (!options.windowsBuild.empty()) {
    std::printf("the plug-in's file %s\n", windowsIdentical ? "is the Linux one with CR LF"
                                                            : "is NOT the Linux one with CR LF");
  }
  if (!options.windowsCommand.empty()) {
    std::printf("the Windows command's file %s\n", windowsCommandIdentical
                                                       ? "is the Linux command's with CR LF"
                                                       : "is NOT the Linux command's with CR LF");
  }
  std::printf("allocations-during-export %ld\n", run.allocations);
  if (!options.windowsBuild.empty()) {
    std::printf("win-allocations-during-export %ld (the module's heap calls)\n",
                run.windowsAllocations);
  }
  delete run.scene;
  delete run.model;
  if (options.smoke || !allRan) {
    std::printf("%s\n", allHold ? "smoke: every piece ran" : "smoke: FAILED");
    return allHold ? 0 : 1;
  }

  std::printf("\nmedians of the interleaved repetitions, seconds\n");
  std::printf("  %-18s %9s %9s %9s %9s\n", "piece", "wall", "cpu", "system", "MB/s");
  std::vector<bench::Sample> medians;
  for (const bench::Contestant& c : contestants) {
    medians.push_back(c.Medians());
    long long bytes = static_cast<long long>(run.fileBytes.size());
    if (c.name == "assimp-obj") bytes = run.objBytes;
    if (c.name == "assimp-ply") bytes = run.plyBytes;
    if (c.name == "collision-convex") bytes = 0;
    for (const bench::SceneFile& file : sceneFiles) {
      if (c.name == "import-" + file.format || c.name == "read-" + file.format) bytes = file.bytes;
    }
    if (c.name == "scaling-small") bytes = smallBytes;
    if (c.name == "scaling-large") bytes = largeBytes;
    if (c.name.compare(0, 4, "win-") == 0)
      bytes = static_cast<long long>(bench::WithCrLf(run.fileBytes).size());
    if (c.name == "win-command-glb" || c.name == "linux-command-glb") bytes = sceneFiles[0].bytes;
    std::printf("  %-18s %9.3f %9.3f %9.3f %9.1f\n", c.name.c_str(), medians.back().wall,
                medians.back().cpu, medians.back().system,
                bytes > 0 ? static_cast<double>(bytes) / medians.back().wall / 1e6 : 0.0);
  }
  const auto of = [&](const char* name) {
    for (size_t i = 0; i < contestants.size(); ++i) {
      if (contestants[i].name == name) return medians[i];
    }
    return bench::Sample{};
  };
  std::vector<bench::Sample> ownMedians;
  for (size_t f = 0; f < sceneFiles.size(); ++f) {
    bench::Contestant own{"import-" + sceneFiles[f].format + "-own", 0, nullptr, importOwn[f]};
    ownMedians.push_back(own.Medians());
    std::printf("  %-18s %9.3f %9.3f %9s %9s\n", own.name.c_str(), ownMedians.back().wall,
                ownMedians.back().cpu, "", "");
  }
  const double exportBytes = static_cast<double>(run.fileBytes.size());
  PrintRatio("printf/export", of("printf"), of("export"));
  // User time alone: the system's part of both is the writing of the same
  // bytes.
  const bench::Sample printfTime = of("printf");
  const bench::Sample exportTime = of("export");
  std::printf("ratio printf-user/export-user %.2f\n",
              Ratio(printfTime.cpu - printfTime.system, exportTime.cpu - exportTime.system));
  PrintRatio("export/floor", of("export"), of("floor"));
  // What flushing to the disk costs by itself, and the export against a
  // floor that flushes too.
  PrintRatio("floor-synced/floor", of("floor-synced"), of("floor"));
  PrintRatio("export/floor-synced", of("export"), of("floor-synced"));
  if (!run.diskDir.empty()) {
    PrintRatio("on-disk floor-synced/floor", of("disk-floor-synced"), of("disk-floor"));
    PrintRatio("on-disk export/floor-synced", of("disk-export"), of("disk-floor-synced"));
  }
  PrintRatio("assimp-obj/export", of("assimp-obj"), of("export"),
             exportBytes / static_cast<double>(run.objBytes));
  PrintRatio("assimp-ply/export", of("assimp-ply"), of("export"),
             exportBytes / static_cast<double>(run.plyBytes));
  std::printf("(the assimp ratios per byte written)\n");
  PrintRatio("collision-convex/export", of("collision-convex"), of("export"));
  // The import path's own work (the command less the library's read and
  // less the export's writing, by its own stage reports) against the
  // library's read of the same file in this process.
  for (size_t f = 0; f < sceneFiles.size(); ++f) {
    const std::string& format = sceneFiles[f].format;
    PrintRatio(("import-own/read " + format).c_str(), ownMedians[f],
               of(("read-" + format).c_str()));
    PrintRatio(("import/read " + format).c_str(), of(("import-" + format).c_str()),
               of(("read-" + format).c_str()));
  }
  // The whole conversion against its floor: the plain read of the same file
  // and the export alone of the model it gives, and the peaks of memory.
  for (size_t f = 0; f < sceneFiles.size(); ++f) {
    const std::string& format = sceneFiles[f].format;
    bench::Sample floor = of(("plain-" + format).c_str());
    const bench::Sample exported = of(("export-" + format).c_str());
    floor.cpu += exported.cpu;
    floor.wall += exported.wall;
    PrintRatio(("convert/convert-floor " + format).c_str(), of(("import-" + format).c_str()),
               floor);
  }
  for (size_t f = 0; f < sceneFiles.size(); ++f) {
    const double convertPeak = bench::Median(convertPeaks[f]);
    const double readPeak = bench::Median(readPeaks[f]);
    std::printf("ratio convert-peak/read-peak %s %.2f (%.0f / %.0f MB)\n",
                sceneFiles[f].format.c_str(), Ratio(convertPeak, readPeak), convertPeak / 1024.0,
                readPeak / 1024.0);
  }
  {
    const double modelTriangles = RenderTriangles(*converted[0]);
    const double largeModelTriangles = RenderTriangles(*largeModel);
    const bench::Sample one = of("import-glb");
    const bench::Sample four = of("import-large-glb");
    std::printf("convert scaling %.3f (wall %.3f), per triangle at %.0f over %.0f triangles\n",
                Ratio(four.cpu / largeModelTriangles, one.cpu / modelTriangles),
                Ratio(four.wall / largeModelTriangles, one.wall / modelTriangles),
                largeModelTriangles, modelTriangles);
  }
  const double smallTriangles = static_cast<double>(bench::CountTriangles(*smallModel));
  const double largeTriangles = static_cast<double>(bench::CountTriangles(*largeModel));
  const bench::Sample small = of("scaling-small");
  const bench::Sample large = of("scaling-large");
  std::printf("scaling %.3f (wall %.3f), per triangle at %.0f over %.0f triangles\n",
              Ratio(large.cpu / largeTriangles, small.cpu / smallTriangles),
              Ratio(large.wall / largeTriangles, small.wall / smallTriangles), largeTriangles,
              smallTriangles);
  std::printf("scaling per byte %.3f (wall %.3f), at %.1f over %.1f bytes per triangle\n",
              Ratio(large.cpu / static_cast<double>(largeBytes),
                    small.cpu / static_cast<double>(smallBytes)),
              Ratio(large.wall / static_cast<double>(largeBytes),
                    small.wall / static_cast<double>(smallBytes)),
              static_cast<double>(largeBytes) / largeTriangles,
              static_cast<double>(smallBytes) / smallTriangles);
  if (!options.windowsCommand.empty()) {
    // Wall time alone: Wine's server does part of the Windows process's work.
    std::printf("ratio windows-wall/linux-wall GLB %.2f\n",
                Ratio(of("win-command-glb").wall, of("linux-command-glb").wall));
  }
  if (!options.windowsBuild.empty()) {
    PrintRatio("win-export/linux-export", of("win-export"), of("export"));
    PrintRatio("win-printf/win-export", of("win-printf"), of("win-export"));
    PrintRatio("win-export/win-floor", of("win-export"), of("win-floor"));
  }
  return allHold ? 0 : 1;
}
