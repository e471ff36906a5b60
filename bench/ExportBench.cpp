// ase-bench: how fast the export writes a large model, against a plain
// fprintf writer of the same lines, against writing the same bytes with one
// fwrite (the floor), and against the Open Asset Import Library's OBJ and
// ASCII PLY exporters on the same geometry; and how long building its convex
// collision takes (ase-export --collision convex). All in one run on one
// model, the figures given as ratios at the end.
//
// usage: ase-bench [--out-dir DIR] [Google Benchmark flags]
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AssimpScene.h"
#include "BenchModel.h"
#include "BenchRun.h"
#include "CollisionBuild.h"
#include "CollisionCheck.h"
#include "ReferenceWriter.h"
#include "Sections.h"
#include "support/TestSupport.h"

namespace {

constexpr int kTriangles = 1000000;
const int kScalingTriangles[] = {250000, 1000000, 4000000};

struct BenchData {
  std::string exportPath, scalingPath, referencePath, floorPath, objPath, mtlPath, plyPath;
  msModel* model = nullptr;
  aiScene* scene = nullptr;
  std::string fileBytes;  // the export's file, for the floor
  long long exportBytes = 0;
  long long objBytes = 0;
  long long plyBytes = 0;
  long allocations = 0;
  bool failed = false;
  bool textDiffers = false;  // an export or printf file unlike the first export
  std::map<int, long> scalingTriangles;
  std::map<int, std::unique_ptr<msModel>> scalingModels;
};

BenchData data;

double LeastOf(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// The least seconds per iteration of every benchmark, by name.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "min" || run.error_occurred ||
          run.iterations == 0) {
        continue;
      }
      seconds[run.run_name.function_name] =
          run.real_accumulated_time / static_cast<double>(run.iterations);
    }
  }
  std::map<std::string, double> seconds;
};

// Before each timed write: the page cache's dirty pages of earlier writes
// go to the disk, so that no write is slowed by the writeback of another.
void SettleDisk() { sync(); }

void Fail(benchmark::State& state, const std::string& what) {
  data.failed = true;
  std::fprintf(stderr, "ase-bench: %s\n", what.c_str());
  state.SkipWithError(what.c_str());
}

struct ProcessTimes {
  double user;
  double system;
};

ProcessTimes ReadProcessTimes() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
  return ProcessTimes{seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// One export of `model` per iteration; removing the previous file is not
// timed.
void TimeExport(benchmark::State& state, msModel& model, const std::string& path, bool checkText,
                long& allocations, long long& bytes) {
  double userSeconds = 0.0;
  double systemSeconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());
    SettleDisk();
    state.ResumeTiming();
    const ProcessTimes before = ReadProcessTimes();
    const bench::ExportResult result = bench::ExportToFile(&model, path.c_str());
    const ProcessTimes after = ReadProcessTimes();
    userSeconds += after.user - before.user;
    systemSeconds += after.system - before.system;
    if (!result.written) {
      Fail(state, "the export failed");
      return;
    }
    if (result.allocations > allocations) allocations = result.allocations;
    // Each file is checked and removed at once, so that the page cache holds
    // no more than the file being written.
    state.PauseTiming();
    bytes = bench::FileSize(path.c_str());
    if (checkText && !bench::FileHolds(path.c_str(), data.fileBytes)) data.textDiffers = true;
    std::remove(path.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes * state.iterations());
  // Where the time went: the export's own work, and the system's in writing.
  state.counters["user-s"] = userSeconds / static_cast<double>(state.iterations());
  state.counters["sys-s"] = systemSeconds / static_cast<double>(state.iterations());
}

void BenchExport(benchmark::State& state) {
  TimeExport(state, *data.model, data.exportPath, true, data.allocations, data.exportBytes);
}

// What --collision convex adds to an export: the model's own collision
// meshes checked (it has none left) and one hull of every render vertex
// built, on a copy of the model without its collision meshes.
void BenchCollisionConvex(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    msModel model = *data.model;
    model.meshes.erase(
        std::remove_if(model.meshes.begin(), model.meshes.end(),
                       [](const msMesh& m) { return ase::IsCollisionMeshName(m.name.c_str()); }),
        model.meshes.end());
    state.ResumeTiming();
    const size_t faults = collision::CheckCollisionMeshes(model).size();
    const collision::BuildOutcome outcome = collision::BuildCollision(
        model, collision::CollisionKind::kConvex, collision::kDefaultHullVertices);
    if (faults != 0 || outcome.meshesAdded != 1) {
      Fail(state, "the convex collision was not built");
      return;
    }
  }
}

void BenchPrintf(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(data.referencePath.c_str());
    SettleDisk();
    state.ResumeTiming();
    if (!bench::WriteReferenceAse(data.model, data.referencePath.c_str())) {
      Fail(state, "the reference writer failed");
      return;
    }
    state.PauseTiming();
    if (!bench::FileHolds(data.referencePath.c_str(), data.fileBytes)) data.textDiffers = true;
    std::remove(data.referencePath.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<long long>(data.fileBytes.size()) * state.iterations());
}

// One fwrite of the file's bytes; with `sync`, flushed to the disk as well,
// as the export does before it replaces the target.
void BenchFloor(benchmark::State& state, bool sync) {
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(data.floorPath.c_str());
    SettleDisk();
    state.ResumeTiming();
    std::FILE* f = std::fopen(data.floorPath.c_str(), "w");
    const bool written =
        f != nullptr &&
        std::fwrite(data.fileBytes.data(), 1, data.fileBytes.size(), f) == data.fileBytes.size();
    const bool synced = !sync || (f != nullptr && std::fflush(f) == 0 && fsync(fileno(f)) == 0);
    if (f == nullptr || std::fclose(f) != 0 || !written || !synced) {
      Fail(state, "the floor write failed");
      return;
    }
    state.PauseTiming();
    std::remove(data.floorPath.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<long long>(data.fileBytes.size()) * state.iterations());
}

void BenchAssimp(benchmark::State& state, const char* format, const std::string& path,
                 long long& bytes) {
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());
    SettleDisk();
    state.ResumeTiming();
    std::string error;
    if (!bench::ExportWithAssimp(*data.scene, format, path.c_str(), error)) {
      Fail(state, std::string(format) + " export failed: " + error);
      return;
    }
    state.PauseTiming();
    bytes = bench::FileSize(path.c_str());
    std::remove(path.c_str());
    // The OBJ exporter writes its materials beside the geometry.
    if (std::strcmp(format, "obj") == 0) {
      bytes += bench::FileSize(data.mtlPath.c_str());
      std::remove(data.mtlPath.c_str());
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes * state.iterations());
}

void BenchScaling(benchmark::State& state, int triangles) {
  // Built once, at the first repetition.
  std::unique_ptr<msModel>& base = data.scalingModels[triangles];
  if (!base) base.reset(bench::BuildBenchModel(bench::ShapeForTriangles(triangles)));
  data.scalingTriangles[triangles] = bench::CountTriangles(*base);
  long allocations = 0;
  long long bytes = 0;
  TimeExport(state, *base, data.scalingPath, false, allocations, bytes);
  if (allocations > data.allocations) data.allocations = allocations;
  state.counters["triangles"] = static_cast<double>(data.scalingTriangles[triangles]);
}

std::string ScalingName(int triangles) { return "scaling/" + std::to_string(triangles); }

double MegabytesPerSecond(long long bytes, double seconds) {
  return seconds > 0.0 ? static_cast<double>(bytes) / seconds / 1e6 : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  // The repetitions of all contestants run interleaved in random order, so
  // that a slow spell of the machine falls on all of them alike.
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  std::string directory = "bench-output";
  for (int i = 1; i < count; ++i) {
    if (std::strcmp(args[i], "--out-dir") == 0 && i + 1 < count) {
      directory = args[++i];
    } else {
      std::fprintf(stderr, "usage: ase-bench [--out-dir DIR] [benchmark flags]\n");
      return 2;
    }
  }
  mkdir(directory.c_str(), 0777);
  data.exportPath = directory + "/export.ase";
  data.scalingPath = directory + "/scaling.ase";
  data.referencePath = directory + "/printf.ase";
  data.floorPath = directory + "/floor.ase";
  data.objPath = directory + "/assimp.obj";
  data.mtlPath = directory + "/assimp.mtl";
  data.plyPath = directory + "/assimp.ply";

  data.model = bench::BuildBenchModel(bench::ShapeForTriangles(kTriangles));
  data.scene = bench::BuildAssimpScene(*data.model);
  // An export made beforehand, untimed: the floor writes its bytes, and
  // every timed export and printf file must hold the same.
  const std::string floorSource = directory + "/floor-source.ase";
  if (!bench::ExportToFile(data.model, floorSource.c_str()).written ||
      !testing_support::ReadFile(floorSource, data.fileBytes)) {
    std::fprintf(stderr, "ase-bench: cannot export into %s\n", directory.c_str());
    return 1;
  }
  std::remove(floorSource.c_str());
  std::printf("model: %ld triangles, %ld vertices, %zu meshes\n",
              bench::CountTriangles(*data.model), bench::CountVertices(*data.model),
              data.model->meshes.size());

  // One write per iteration, repeated; the least time of the repetitions
  // counts, being the one least disturbed by whatever else the machine does.
  const auto repeat = [](benchmark::internal::Benchmark* b, int repetitions) {
    b->Iterations(1)
        ->Repetitions(repetitions)
        ->ComputeStatistics("min", LeastOf)
        ->DisplayAggregatesOnly()
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  };
  repeat(benchmark::RegisterBenchmark("export", BenchExport), 5);
  repeat(benchmark::RegisterBenchmark("printf", BenchPrintf), 3);
  repeat(benchmark::RegisterBenchmark("collision-convex", BenchCollisionConvex), 5);
  repeat(benchmark::RegisterBenchmark("floor", BenchFloor, false), 5);
  repeat(benchmark::RegisterBenchmark("floor-synced", BenchFloor, true), 5);
  repeat(benchmark::RegisterBenchmark("assimp-obj", BenchAssimp, "obj", data.objPath,
                                      std::ref(data.objBytes)),
         2);
  repeat(benchmark::RegisterBenchmark("assimp-ply", BenchAssimp, "ply", data.plyPath,
                                      std::ref(data.plyBytes)),
         2);
  for (int triangles : kScalingTriangles) {
    repeat(benchmark::RegisterBenchmark(ScalingName(triangles).c_str(), BenchScaling, triangles),
           triangles <= 250000 ? 9 : 4);
  }

  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const bool identical = !data.textDiffers;
  std::map<std::string, double>& s = reporter.seconds;
  const double exportSeconds = s["export"];
  const long long floorBytes = static_cast<long long>(data.fileBytes.size());
  std::printf("\n");
  std::printf("export %.1f MB/s\n", MegabytesPerSecond(data.exportBytes, exportSeconds));
  std::printf("printf %.1f MB/s\n", MegabytesPerSecond(data.exportBytes, s["printf"]));
  std::printf("floor %.1f MB/s\n", MegabytesPerSecond(floorBytes, s["floor"]));
  std::printf("floor-synced %.1f MB/s\n", MegabytesPerSecond(floorBytes, s["floor-synced"]));
  std::printf("assimp-obj %.1f MB/s\n", MegabytesPerSecond(data.objBytes, s["assimp-obj"]));
  std::printf("assimp-ply %.1f MB/s\n", MegabytesPerSecond(data.plyBytes, s["assimp-ply"]));
  std::printf("every export and printf file %s\n",
              identical ? "identical to the first export" : "NOT identical to the first export");

  const auto perByte = [](double seconds, long long bytes) {
    return bytes > 0 ? seconds / static_cast<double>(bytes) : 0.0;
  };
  const double exportPerByte = perByte(exportSeconds, data.exportBytes);
  const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
  const auto perTriangle = [&](int triangles) {
    return ratio(s[ScalingName(triangles)], static_cast<double>(data.scalingTriangles[triangles]));
  };
  const double smallest = perTriangle(kScalingTriangles[0]);
  std::printf("scaling at %d %.3f\n", kScalingTriangles[1],
              ratio(perTriangle(kScalingTriangles[1]), smallest));
  std::printf("ratio printf/export %.2f\n", ratio(s["printf"], exportSeconds));
  std::printf("ratio export/floor %.2f\n", ratio(exportSeconds, s["floor"]));
  // What flushing to the disk costs by itself, and the export against a
  // floor that flushes too.
  std::printf("ratio floor-synced/floor %.2f\n", ratio(s["floor-synced"], s["floor"]));
  std::printf("ratio export/floor-synced %.2f\n", ratio(exportSeconds, s["floor-synced"]));
  std::printf("ratio assimp-obj/export %.2f\n",
              ratio(perByte(s["assimp-obj"], data.objBytes), exportPerByte));
  std::printf("ratio assimp-ply/export %.2f\n",
              ratio(perByte(s["assimp-ply"], data.plyBytes), exportPerByte));
  std::printf("ratio collision-convex/export %.2f\n", ratio(s["collision-convex"], exportSeconds));
  std::printf("allocations-during-export %ld\n", data.allocations);
  std::printf("scaling %.3f\n", ratio(perTriangle(kScalingTriangles[2]), smallest));

  for (const std::string* path : {&data.exportPath, &data.referencePath, &data.floorPath,
                                  &data.objPath, &data.mtlPath, &data.plyPath}) {
    std::remove(path->c_str());
  }
  delete data.scene;
  delete data.model;
  return data.failed || !identical ? 1 : 0;
}
