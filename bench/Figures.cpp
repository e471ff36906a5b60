// What ase-bench prints at the end: the checks of the run and, for a full
// run, the medians of every piece and the ratios between them.
#include <cstdio>

#include "BenchRun.h"
#include "Sections.h"

namespace exportbench {
namespace {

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

// The medians of every piece, with the bytes each wrote or read per second.
std::vector<bench::Sample> PrintMedians(const Bench& b) {
  std::printf("\nmedians of the interleaved repetitions, seconds\n");
  std::printf("  %-18s %9s %9s %9s %9s\n", "piece", "wall", "cpu", "system", "MB/s");
  std::vector<bench::Sample> medians;
  for (const bench::Contestant& c : b.contestants) {
    medians.push_back(c.Medians());
    long long bytes = static_cast<long long>(run.fileBytes.size());
    if (c.name == "assimp-obj") bytes = run.objBytes;
    if (c.name == "assimp-ply") bytes = run.plyBytes;
    if (c.name == "collision-convex") bytes = 0;
    for (const bench::SceneFile& file : b.sceneFiles) {
      if (c.name == "import-" + file.format || c.name == "read-" + file.format) bytes = file.bytes;
    }
    if (c.name == "scaling-small") bytes = b.smallBytes;
    if (c.name == "scaling-large") bytes = b.largeBytes;
    if (c.name.compare(0, 4, "win-") == 0)
      bytes = static_cast<long long>(bench::WithCrLf(run.fileBytes).size());
    if (c.name == "win-command-glb" || c.name == "linux-command-glb") bytes = b.sceneFiles[0].bytes;
    std::printf("  %-18s %9.3f %9.3f %9.3f %9.1f\n", c.name.c_str(), medians.back().wall,
                medians.back().cpu, medians.back().system,
                bytes > 0 ? static_cast<double>(bytes) / medians.back().wall / 1e6 : 0.0);
  }
  return medians;
}

// The writers' ratios: the fprintf writer, the floors, the library's
// exporters and the convex collision against the export.
void PrintWriterRatios(const Bench& b, const std::vector<bench::Sample>& medians) {
  const auto of = [&](const char* name) { return b.Of(medians, name); };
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
}

// The import's ratios: its own work against the library's read, the whole
// conversion against its floor, the peaks of memory and the conversion's
// scaling per triangle.
void PrintImportRatios(const Bench& b, const std::vector<bench::Sample>& medians,
                       const std::vector<bench::Sample>& ownMedians) {
  const auto of = [&](const char* name) { return b.Of(medians, name); };
  // The import path's own work (the command less the library's read and
  // less the export's writing, by its own stage reports) against the
  // library's read of the same file in this process.
  for (size_t f = 0; f < b.sceneFiles.size(); ++f) {
    const std::string& format = b.sceneFiles[f].format;
    PrintRatio(("import-own/read " + format).c_str(), ownMedians[f],
               of(("read-" + format).c_str()));
    PrintRatio(("import/read " + format).c_str(), of(("import-" + format).c_str()),
               of(("read-" + format).c_str()));
  }
  // The whole conversion against its floor: the plain read of the same file
  // and the export alone of the model it gives, and the peaks of memory.
  for (size_t f = 0; f < b.sceneFiles.size(); ++f) {
    const std::string& format = b.sceneFiles[f].format;
    bench::Sample floor = of(("plain-" + format).c_str());
    const bench::Sample exported = of(("export-" + format).c_str());
    floor.cpu += exported.cpu;
    floor.wall += exported.wall;
    PrintRatio(("convert/convert-floor " + format).c_str(), of(("import-" + format).c_str()),
               floor);
  }
  for (size_t f = 0; f < b.sceneFiles.size(); ++f) {
    const double convertPeak = bench::Median(b.convertPeaks[f]);
    const double readPeak = bench::Median(b.readPeaks[f]);
    std::printf("ratio convert-peak/read-peak %s %.2f (%.0f / %.0f MB)\n",
                b.sceneFiles[f].format.c_str(), Ratio(convertPeak, readPeak), convertPeak / 1024.0,
                readPeak / 1024.0);
  }
  const double modelTriangles = RenderTriangles(*b.converted[0]);
  const double largeModelTriangles = RenderTriangles(*b.largeModel);
  const bench::Sample one = of("import-glb");
  const bench::Sample four = of("import-large-glb");
  std::printf("convert scaling %.3f (wall %.3f), per triangle at %.0f over %.0f triangles\n",
              Ratio(four.cpu / largeModelTriangles, one.cpu / modelTriangles),
              Ratio(four.wall / largeModelTriangles, one.wall / modelTriangles),
              largeModelTriangles, modelTriangles);
}

// The export's scaling, per triangle and per byte, and the Windows pieces'
// ratios.
void PrintScalingAndWindowsRatios(const Bench& b, const std::vector<bench::Sample>& medians) {
  const auto of = [&](const char* name) { return b.Of(medians, name); };
  const double smallTriangles = static_cast<double>(bench::CountTriangles(*b.smallModel));
  const double largeTriangles = static_cast<double>(bench::CountTriangles(*b.largeModel));
  const bench::Sample small = of("scaling-small");
  const bench::Sample large = of("scaling-large");
  std::printf("scaling %.3f (wall %.3f), per triangle at %.0f over %.0f triangles\n",
              Ratio(large.cpu / largeTriangles, small.cpu / smallTriangles),
              Ratio(large.wall / largeTriangles, small.wall / smallTriangles), largeTriangles,
              smallTriangles);
  std::printf("scaling per byte %.3f (wall %.3f), at %.1f over %.1f bytes per triangle\n",
              Ratio(large.cpu / static_cast<double>(b.largeBytes),
                    small.cpu / static_cast<double>(b.smallBytes)),
              Ratio(large.wall / static_cast<double>(b.largeBytes),
                    small.wall / static_cast<double>(b.smallBytes)),
              static_cast<double>(b.largeBytes) / largeTriangles,
              static_cast<double>(b.smallBytes) / smallTriangles);
  if (!b.options.windowsCommand.empty()) {
    // Wall time alone: Wine's server does part of the Windows process's work.
    std::printf("ratio windows-wall/linux-wall GLB %.2f\n",
                Ratio(of("win-command-glb").wall, of("linux-command-glb").wall));
  }
  if (!b.options.windowsBuild.empty()) {
    PrintRatio("win-export/linux-export", of("win-export"), of("export"));
    PrintRatio("win-printf/win-export", of("win-printf"), of("win-export"));
    PrintRatio("win-export/win-floor", of("win-export"), of("win-floor"));
  }
}

}  // namespace

// The checks of the run, printed: every file as it must be, the Windows
// files the Linux ones with CR LF, no allocation during an export. Whether
// all of them hold.
bool PrintChecks(const Bench& b, bool allRan) {
  const Options& options = b.options;
  const bool allHold = allRan && !run.failed && run.allocations == 0 &&
                       run.windowsAllocations == 0 &&
                       (options.windowsBuild.empty() || b.windowsIdentical) &&
                       (options.windowsCommand.empty() || b.windowsCommandIdentical);
  std::printf("every export and printf file %s\n",
              allRan && !run.failed ? "identical to the first export" : "NOT as it must be");
  if (!options.windowsBuild.empty()) {
    std::printf("the plug-in's file %s\n", b.windowsIdentical ? "is the Linux one with CR LF"
                                                              : "is NOT the Linux one with CR LF");
  }
  if (!options.windowsCommand.empty()) {
    std::printf("the Windows command's file %s\n", b.windowsCommandIdentical
                                                       ? "is the Linux command's with CR LF"
                                                       : "is NOT the Linux command's with CR LF");
  }
  std::printf("allocations-during-export %ld\n", run.allocations);
  if (!options.windowsBuild.empty()) {
    std::printf("win-allocations-during-export %ld (the module's heap calls)\n",
                run.windowsAllocations);
  }
  return allHold;
}

// The figures of a full run: the medians, the import's own work beside
// them, and the ratios.
void PrintFigures(const Bench& b) {
  const std::vector<bench::Sample> medians = PrintMedians(b);
  std::vector<bench::Sample> ownMedians;
  for (size_t f = 0; f < b.sceneFiles.size(); ++f) {
    bench::Contestant own{"import-" + b.sceneFiles[f].format + "-own", 0, nullptr, b.importOwn[f]};
    ownMedians.push_back(own.Medians());
    std::printf("  %-18s %9.3f %9.3f %9s %9s\n", own.name.c_str(), ownMedians.back().wall,
                ownMedians.back().cpu, "", "");
  }
  PrintWriterRatios(b, medians);
  PrintImportRatios(b, medians, ownMedians);
  PrintScalingAndWindowsRatios(b, medians);
}

}  // namespace exportbench
