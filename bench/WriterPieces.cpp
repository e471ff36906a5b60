// The writers' pieces of ase-bench: the export, the fprintf yardstick, the
// floors (the same bytes in one fwrite), the import library's exporters and
// the convex collision, each timed on the run's model; and the export's
// scaling from a small model to a large one.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AssimpScene.h"
#include "BenchRun.h"
#include "CollisionBuild.h"
#include "CollisionCheck.h"
#include "ExportToFile.h"
#include "ReferenceWriter.h"
#include "Sections.h"

namespace exportbench {
namespace {

// Before each write to a disk, the dirty pages of earlier ones go out, so
// that no write is slowed by the writeback of another.
void Settle(const std::string& path) {
  if (!run.memory || path.compare(0, run.diskDir.size() + 1, run.diskDir + "/") == 0) sync();
}

// One export of `model` into `path`; the check of the file and its removal
// are not timed.
}  // namespace

bool TimeExport(msModel& model, const std::string& path, bool checkText, bench::Sample& sample,
                long long* bytes) {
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

namespace {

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

}  // namespace

// The writers' pieces: the export, the fprintf writer, the floors, the
// library's exporters and the convex collision, and the on-disk round.
void AddWriterPieces(Bench& b) {
  const std::string exportPath = run.dir + "/export.ase";
  const std::string printfPath = run.dir + "/printf.ase";
  const std::string floorPath = run.dir + "/floor.ase";
  const std::string objPath = run.dir + "/assimp.obj";
  const std::string mtlPath = run.dir + "/assimp.mtl";
  const std::string plyPath = run.dir + "/assimp.ply";
  b.Add("export", 7,
        [exportPath](bench::Sample& s) { return TimeExport(*run.model, exportPath, true, s); });
  b.Add("printf", 3, [printfPath](bench::Sample& s) { return TimePrintf(printfPath, s); });
  b.Add("floor", 7, [floorPath](bench::Sample& s) { return TimeFloor(floorPath, false, s); });
  b.Add("floor-synced", 5, [floorPath](bench::Sample& s) { return TimeFloor(floorPath, true, s); });
  b.Add("assimp-obj", 3, [objPath, mtlPath](bench::Sample& s) {
    return TimeAssimp("obj", objPath, mtlPath, run.objBytes, s);
  });
  b.Add("assimp-ply", 3,
        [plyPath](bench::Sample& s) { return TimeAssimp("ply", plyPath, "", run.plyBytes, s); });
  b.Add("collision-convex", 5, [](bench::Sample& s) { return TimeCollisionConvex(s); });
  if (!run.diskDir.empty()) {
    const std::string diskExport = run.diskDir + "/export.ase";
    const std::string diskFloor = run.diskDir + "/floor.ase";
    b.Add("disk-export", 5,
          [diskExport](bench::Sample& s) { return TimeExport(*run.model, diskExport, true, s); });
    b.Add("disk-floor", 5,
          [diskFloor](bench::Sample& s) { return TimeFloor(diskFloor, false, s); });
    b.Add("disk-floor-synced", 5,
          [diskFloor](bench::Sample& s) { return TimeFloor(diskFloor, true, s); });
  }
}

// The export of a small and a large model, per triangle, and the whole
// conversion of the large model's GLB, against that of the model's
// (import-glb). False, said on stderr, when the GLB cannot be written.
bool AddScalingPieces(Bench& b) {
  const std::string scalingPath = run.dir + "/scaling.ase";
  b.smallModel.reset(bench::BuildBenchModel(bench::ShapeForTriangles(b.scalingSmall)));
  b.largeModel.reset(bench::BuildBenchModel(bench::ShapeForTriangles(b.scalingLarge)));
  b.Add("scaling-small", 7, [&b, scalingPath](bench::Sample& s) {
    return TimeExport(*b.smallModel, scalingPath, false, s, &b.smallBytes);
  });
  b.Add("scaling-large", 3, [&b, scalingPath](bench::Sample& s) {
    return TimeExport(*b.largeModel, scalingPath, false, s, &b.largeBytes);
  });
  std::string sceneError;
  if (!bench::WriteSceneFiles(*b.largeModel, run.dir, b.largeFiles, sceneError, "large", {"glb"})) {
    std::fprintf(stderr, "ase-bench: %s\n", sceneError.c_str());
    return false;
  }
  b.Add("import-large-glb", 3, [&b](bench::Sample& s) {
    const std::string output = run.dir + "/import-large-glb.ase";
    bench::CommandRun command;
    std::string error;
    const bool ran =
        bench::RunCommand(b.self, b.options.command, b.largeFiles[0].path, output,
                          run.dir + "/stages.txt", run.dir + "/command-errors.txt", command, error);
    std::remove(output.c_str());
    s = command.whole;
    return ran || Failure(error);
  });
  return true;
}

}  // namespace exportbench
