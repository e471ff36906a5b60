// The state of one run of ase-bench, shared by its files: the options, the
// run's folders and model (`run`), and the pieces with what they gather
// (Bench). ExportBench.cpp prepares the run and runs the pieces;
// WriterPieces.cpp times the writers and the export's scaling,
// ProgramPieces.cpp the import, the Windows command and the plug-in module;
// Figures.cpp prints the checks and the figures.
#ifndef BENCH_BENCH_RUN_H
#define BENCH_BENCH_RUN_H

#include <assimp/scene.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchModel.h"
#include "Files.h"
#include "ImportPieces.h"
#include "Measure.h"
#include "WindowsHalf.h"

namespace exportbench {

struct Options {
  std::string outDir = "bench-output";
  std::string windowsBuild;
  std::string plugIn;
  std::string command = ASE_BENCH_COMMAND;
  std::string windowsCommand;
  std::string wine64Prefix;
  bool smoke = false;
};

// The run's folders, its model and the first export's bytes, and what the
// pieces found.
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

extern Run run;

// Says `what` on stderr and marks the run failed; false.
bool Failure(const std::string& what);

// `path` resolved, or as it is when it cannot be.
std::string Absolute(const std::string& path);

// The state of one benchmark run beyond `run`: the pieces, the files they
// read and what the pieces gather as they go. The scratch folders are
// removed, and the kept Wine server ended, when it goes.
struct Bench {
  Options options;
  int triangles = 0;
  int scalingSmall = 0;
  int scalingLarge = 0;
  bench::ScratchDirectory scratch;
  bench::ScratchDirectory diskScratch;
  std::string self;
  std::vector<bench::Contestant> contestants;
  std::vector<bench::SceneFile> sceneFiles;
  std::vector<std::vector<bench::Sample>> importOwn;
  // Peak resident sets, in kilobytes, of the command and of the plain read.
  std::vector<std::vector<double>> convertPeaks;
  std::vector<std::vector<double>> readPeaks;
  // The model each file converts into, made beforehand for the export alone.
  std::vector<std::unique_ptr<msModel>> converted;
  std::unique_ptr<msModel> smallModel;
  std::unique_ptr<msModel> largeModel;
  long long smallBytes = 0;
  long long largeBytes = 0;
  std::vector<bench::SceneFile> largeFiles;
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
  std::unique_ptr<bench::WindowsHalf> windows;
  bool windowsIdentical = false;

  // A piece of `count` repetitions (one with --smoke).
  void Add(std::string name, int count, std::function<bool(bench::Sample&)> piece) {
    contestants.push_back(
        bench::Contestant{std::move(name), options.smoke ? 1 : count, std::move(piece), {}});
  }
  // The median of the piece `name`.
  bench::Sample Of(const std::vector<bench::Sample>& medians, const char* name) const {
    for (size_t i = 0; i < contestants.size(); ++i) {
      if (contestants[i].name == name) return medians[i];
    }
    return bench::Sample{};
  }
};

// One export of `model` into `path`, timed into `sample`; with `checkText`
// the file must hold the first export's bytes, and `bytes`, when given, is
// set to its size. The check and the removal are not timed. False, said,
// when it fails.
bool TimeExport(msModel& model, const std::string& path, bool checkText, bench::Sample& sample,
                long long* bytes = nullptr);

// The pieces, added to `b` (WriterPieces.cpp, ProgramPieces.cpp). Those
// that return false have said why on stderr.
void AddWriterPieces(Bench& b);
bool AddScalingPieces(Bench& b);
bool AddImportPieces(Bench& b);
bool AddWindowsCommandPieces(Bench& b);
bool AddPlugInPieces(Bench& b);

// The checks of the run, printed; whether all of them hold (Figures.cpp).
bool PrintChecks(const Bench& b, bool allRan);
// The medians and ratios of a full run (Figures.cpp).
void PrintFigures(const Bench& b);

}  // namespace exportbench

#endif  // BENCH_BENCH_RUN_H
