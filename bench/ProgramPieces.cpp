// The pieces of ase-bench that run programs: the import of the model's 3D
// files (the library's plain read, the export of the model each gives, the
// whole command, the library's read in this process), the Windows command
// under Wine against the Linux one, and the plug-in module's half under
// Wine.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "BenchRun.h"
#include "SceneImport.h"

namespace exportbench {

// The import's pieces on the model written as 3D files (beforehand): the
// library's plain read, the export alone of the model each converts into,
// the whole command and the library's read in this process. False, said on
// stderr, when a file cannot be written or imported.
bool AddImportPieces(Bench& b) {
  std::string sceneError;
  if (!bench::WriteSceneFiles(*run.model, run.dir, b.sceneFiles, sceneError)) {
    std::fprintf(stderr, "ase-bench: %s\n", sceneError.c_str());
    return false;
  }
  b.importOwn.resize(b.sceneFiles.size());
  b.convertPeaks.resize(b.sceneFiles.size());
  b.readPeaks.resize(b.sceneFiles.size());
  for (size_t f = 0; f < b.sceneFiles.size(); ++f) {
    const bench::SceneFile& file = b.sceneFiles[f];
    std::printf("%s file: %lld bytes\n", file.format.c_str(), file.bytes);
    sceneimport::ImportNotes notes;
    std::string importError;
    b.converted.emplace_back(sceneimport::ImportSceneFile(file.path, notes, importError));
    if (b.converted.back() == nullptr) {
      std::fprintf(stderr, "ase-bench: cannot import %s: %s\n", file.path.c_str(),
                   importError.c_str());
      return false;
    }
    // The conversion's floor: the library's plain read of the file, and the
    // export alone of the model it converts into.
    b.Add("plain-" + file.format, 3, [&b, f](bench::Sample& s) {
      std::string error;
      long peak = 0;
      if (!bench::RunPlainRead(b.self, b.sceneFiles[f].path, s, peak, error)) return Failure(error);
      b.readPeaks[f].push_back(static_cast<double>(peak));
      return true;
    });
    b.Add("export-" + file.format, 3, [&b, f](bench::Sample& s) {
      return TimeExport(*b.converted[f], run.dir + "/export-" + b.sceneFiles[f].format + ".ase",
                        false, s);
    });
    b.Add("import-" + file.format, 3, [&b, f](bench::Sample& s) {
      const bench::SceneFile& input = b.sceneFiles[f];
      const std::string output = run.dir + "/import-" + input.format + ".ase";
      bench::CommandRun command;
      std::string error;
      const bool ran =
          bench::RunCommand(b.self, b.options.command, input.path, output, run.dir + "/stages.txt",
                            run.dir + "/command-errors.txt", command, error);
      std::remove(output.c_str());
      if (!ran) return Failure(error);
      s = command.whole;
      b.importOwn[f].push_back(command.Own());
      b.convertPeaks[f].push_back(static_cast<double>(command.peakKb));
      return true;
    });
    b.Add("read-" + file.format, 3, [&b, f](bench::Sample& s) {
      std::string error;
      return bench::TimeLibraryRead(b.sceneFiles[f].path, s, error) ||
             Failure("the library cannot read " + b.sceneFiles[f].path + ": " + error);
    });
  }
  return true;
}

// The Windows command on the model's GLB file under Wine, against the
// Linux command on the same file, both by wall time. The file is read from
// the on-disk folder (the Windows command under Wine does not read files
// in /dev/shm) and the ASE goes to the run's folder. Each command runs
// once beforehand, untimed: that makes the Wine prefix, and the Windows
// command's file must be the Linux one's with CR LF. False, said on stderr,
// when either cannot run.
bool AddWindowsCommandPieces(Bench& b) {
  const std::string exe = Absolute(b.options.windowsCommand);
  mkdir(b.options.wine64Prefix.c_str(), 0755);
  const std::string prefix = Absolute(b.options.wine64Prefix);
  // Before any run: a server of the prefix already running would refuse
  // to be made persistent.
  if (bench::KeepWineServer(prefix, true)) b.keptWineServer.prefix = prefix;
  std::string glbBytes;
  b.commandInput = (run.diskDir.empty() ? run.dir : run.diskDir) + "/command.glb";
  std::FILE* copy = nullptr;
  bool copied = bench::ReadWholeFile(b.sceneFiles[0].path, glbBytes) &&
                (copy = std::fopen(b.commandInput.c_str(), "wb")) != nullptr &&
                std::fwrite(glbBytes.data(), 1, glbBytes.size(), copy) == glbBytes.size();
  if (copy != nullptr && std::fclose(copy) != 0) copied = false;
  if (!copied) {
    std::fprintf(stderr, "ase-bench: cannot copy the GLB file to %s\n", b.commandInput.c_str());
    return false;
  }
  const std::string linuxPath = run.dir + "/linux-command.ase";
  const std::string windowsPath = run.dir + "/windows-command.ase";
  bench::CommandRun linuxRun;
  bench::Sample windowsRun;
  std::string error;
  std::string linuxBytes;
  if (!bench::RunCommand(b.self, b.options.command, b.commandInput, linuxPath,
                         run.dir + "/stages.txt", run.dir + "/command-errors.txt", linuxRun,
                         error) ||
      !bench::ReadWholeFile(linuxPath, linuxBytes) ||
      !bench::RunWindowsCommand(b.self, exe, prefix, b.commandInput, windowsPath,
                                run.dir + "/windows-errors.txt", windowsRun, error)) {
    std::fprintf(stderr, "ase-bench: %s\n", error.c_str());
    return false;
  }
  b.windowsCommandIdentical = bench::FileHolds(windowsPath, bench::WithCrLf(linuxBytes));
  std::remove(linuxPath.c_str());
  std::remove(windowsPath.c_str());
  std::printf("windows command: %s\n", exe.c_str());
  b.Add("linux-command-glb", 5, [&b](bench::Sample& s) {
    const std::string output = run.dir + "/linux-command-glb.ase";
    bench::CommandRun command;
    std::string reason;
    const bool ran = bench::RunCommand(b.self, b.options.command, b.commandInput, output,
                                       run.dir + "/stages.txt", run.dir + "/command-errors.txt",
                                       command, reason);
    std::remove(output.c_str());
    s = command.whole;
    return ran || Failure(reason);
  });
  b.Add("win-command-glb", 5, [&b, exe, prefix](bench::Sample& s) {
    const std::string output = run.dir + "/win-command-glb.ase";
    std::string reason;
    const bool ran = bench::RunWindowsCommand(b.self, exe, prefix, b.commandInput, output,
                                              run.dir + "/windows-errors.txt", s, reason);
    std::remove(output.c_str());
    return ran || Failure(reason);
  });
  return true;
}

// The plug-in module's pieces under Wine: its export, a Windows fprintf
// writer and the Windows floor, after a check that the plug-in's file is
// the Linux one with CR LF. False, said on stderr, when the Windows half
// cannot start.
bool AddPlugInPieces(Bench& b) {
  const std::string exe = Absolute(b.options.windowsBuild + "/bench/ase-bench-win.exe");
  const std::string plugIn =
      Absolute(b.options.plugIn.empty() ? b.options.windowsBuild + "/msASEKWExporter.dll"
                                        : b.options.plugIn);
  b.windows = std::make_unique<bench::WindowsHalf>();
  std::string error;
  if (!b.windows->Start(exe, plugIn, run.dir, b.triangles, error)) {
    std::fprintf(stderr, "ase-bench: %s\n", error.c_str());
    return false;
  }
  std::printf("windows: %s\n", plugIn.c_str());
  // The plug-in's file is the Linux one with CR LF.
  const std::string checkPath = run.dir + "/win-check.ase";
  b.windowsIdentical = bench::FileHolds(checkPath, bench::WithCrLf(run.fileBytes));
  if (!b.windowsIdentical) {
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
    b.Add(std::string("win-") + piece, std::strcmp(piece, "printf") == 0 ? 3 : 7,
          [&b, piece](bench::Sample& s) {
            std::string reason;
            long allocations = 0;
            if (!b.windows->Time(piece, s, allocations, reason)) return Failure(reason);
            if (allocations > run.windowsAllocations) run.windowsAllocations = allocations;
            return true;
          });
  }
  return true;
}

}  // namespace exportbench
