#include "Conversion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "AseExport.h"
#include "ChildPhase.h"
#include "CommandCollision.h"
#include "Counted.h"
#include "Files.h"
#include "ImportBounds.h"
#include "Messages.h"
#include "ModelDescription.h"
#include "PathNames.h"
#include "Paths.h"
#include "Placement.h"
#include "Report.h"
#include "ReportEntry.h"
#include "Simplify.h"
#include "StageTimes.h"
#include "StopRemovals.h"
#include "TextRule.h"
#include "TextsToFit.h"
#ifdef ASE_WITH_IMPORT
#include "CommandImport.h"
#include "TextureFiles.h"
#endif
#ifdef ASE_WITH_PREVIEW
#include "Preview.h"
#endif

namespace cli {

namespace {

#ifdef ASE_WITH_IMPORT
// The stage reports of the conversion running in this process; null
// outside one.
StageTimes* runningStages = nullptr;

// Points runningStages at `stages` for as long as it lives.
struct StagesRunning {
  explicit StagesRunning(StageTimes& stages) { runningStages = &stages; }
  ~StagesRunning() { runningStages = nullptr; }
  StagesRunning(const StagesRunning&) = delete;
  StagesRunning& operator=(const StagesRunning&) = delete;
};

// As NoteImportStage, and the stage report follows the import's stages:
// the library's reading and processing are "read", its release of the
// scene "release", this project's pruning and conversion "prune" and
// "convert".
void NoteStage(const char* stage) {
  NoteImportStage(stage);
  if (runningStages == nullptr) return;
  if (std::strcmp(stage, "reading") == 0 || std::strcmp(stage, "processing") == 0) {
    runningStages->Begin("read");
  } else if (std::strcmp(stage, "pruning") == 0) {
    runningStages->Begin("prune");
  } else if (std::strcmp(stage, "converting") == 0) {
    runningStages->Begin("convert");
  } else if (std::strcmp(stage, "releasing") == 0) {
    runningStages->Begin("release");
  }
}
#endif

// The ASE file has taken its target's place: it counts as written, and the
// textures it names stay whatever stops the process from now on.
void TargetInPlace() {
  MarkTargetCommitted();
  KeepOnStop();
}

// Commits `file` with the stops held, so that a stop ends the child either
// before the file replaced anything or after it is in place and counted.
bool CommitCounted(ase::OutputFile& file) {
  HoldStops();
  const bool committed = file.Commit();
  ReleaseStops();
  return committed;
}

// Writes the ASE file of `model` into `output`, which is replaced only once
// the whole file is written. Returns 0, or 1 after its line on stderr.
int WriteAseFile(ModelHandle model, const std::string& input, const std::string& output) {
  ase::OutputFile file;
  // Counted as written the moment it takes the target's place.
  file.CallWhenReplaced(&TargetInPlace);
  if (file.Open(output == kStandardOutput ? "/dev/stdout" : output.c_str())) {
    const ase::ExportReport report = ase::ExportModel(model, file);
    switch (report.outcome) {
      case ase::ExportOutcome::kWritten:
        if (!CommitCounted(file)) break;
        if (report.changedTexts > 0) {
          Print(FileWarning(
              input, common::Counted(report.changedTexts, "text holds", "texts hold") +
                         " quotation marks, control characters, backslashes at their end or (in "
                         "the file name) braces, written as ', blanks, /, ( and )"));
        }
        return 0;
      case ase::ExportOutcome::kNoModel:
      case ase::ExportOutcome::kNoMeshes:
        return Failure(input, kEmptyModelLine);
      case ase::ExportOutcome::kWriteFailed:
        break;
    }
  }
  const std::string reason = file.Reason();
  return Failure(output, reason.empty() ? "the file could not be written"
                                        : "the file could not be written (" + reason + ")");
}

// `fraction` of the model's size as a percentage, to three digits.
std::string Percent(double fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g%%", fraction * 100.0);
  return text;
}

// What holds a count that was not reached: how many of the vertices left
// lie on seams, which the simplifier moves only along the seam, and on
// which kinds, the most first.
std::string SeamsLine(const simplify::SeamVertices& seams) {
  struct Kind {
    long long count;
    const char* name;
  };
  Kind kinds[] = {{seams.hardEdges, "on hard edges (smoothing-group borders)"},
                  {seams.uvSeams, "on UV seams"},
                  {seams.materialBorders, "on material borders"}};
  std::stable_sort(std::begin(kinds), std::end(kinds),
                   [](const Kind& a, const Kind& b) { return a.count > b.count; });
  std::string kindsText;
  for (const Kind& kind : kinds) {
    kindsText += (kindsText.empty() ? "" : ", ") + std::to_string(kind.count) + " " + kind.name;
  }
  if (seams.onSeams == 0) return "; no vertex left lies on a seam: the error bound stops it";
  const std::string share = std::to_string(seams.onSeams) + " of the " +
                            common::Counted(seams.positions, "vertex", "vertices") + " left";
  // Where most vertices left are on seams, they are what stops the count.
  if (2 * seams.onSeams >= seams.positions) {
    return "; the seams hold it: " + share + " lie on them, " + kindsText;
  }
  return "; the error bound stops it: " + share + " lie on seams, " + kindsText;
}

// Reduces the render meshes of `model` as `shape` asks and says so in one
// line (a warning where the count could not be reached).
void SimplifyForCommand(msModel& model, const ShapeRequest& shape, const std::string& input,
                        FileReport& report) {
  const simplify::Budget& budget = shape.budget;
  const simplify::Outcome outcome = simplify::SimplifyRenderMeshes(model, budget);
  report.simplified = true;
  report.trianglesBefore = outcome.trianglesBefore;
  report.trianglesAfter = outcome.trianglesAfter;
  report.simplifyError = outcome.distanceMeasured;
  const std::string counts = common::Counted(outcome.trianglesBefore, "triangle", "triangles");
  if (outcome.trianglesAfter == outcome.trianglesBefore && budget.maxTriangles >= 0 &&
      outcome.trianglesBefore <= budget.maxTriangles) {
    Print(FileNote(
        input, counts + ", within " + std::to_string(budget.maxTriangles) + ": not simplified"));
    return;
  }
  const std::string reached = counts + " simplified to " + std::to_string(outcome.trianglesAfter) +
                              ", measured distance " + Percent(outcome.distanceMeasured) +
                              " of the model's size";
  if (outcome.countMissed) {
    Print(FileWarning(
        input, std::to_string(budget.maxTriangles) + " triangles not reached within the error of " +
                   Percent(budget.maxError) + " of the model's size (--simplify-error): " +
                   reached + SeamsLine(outcome.seams)));
  } else {
    Print(FileNote(input, reached));
  }
  if (outcome.meshesEmptied > 0) {
    Print(
        FileWarning(input, common::Counted(outcome.meshesEmptied, "render mesh", "render meshes") +
                               " left without a triangle and removed"));
  }
}

#ifdef ASE_WITH_IMPORT
// Writes the textures stored in the file into the job's folder and names
// them in their materials; the paths of those it newly made are added to
// `created`. Returns false when one could not be written (after its line);
// the others are written all the same.
bool WriteTextures(const std::vector<sceneimport::EmbeddedTexture>& textures, const Job& job,
                   msModel& model, FileReport& report, std::vector<std::string>& created) {
  bool allWritten = true;
  for (const sceneimport::EmbeddedTexture& texture : textures) {
    std::string reason;
    bool isNew = false;
    const std::string path =
        WriteTextureFile(job.claims, job.texturesDir, texture.materialName, texture.image.extension,
                         texture.image.bytes, isNew, reason);
    if (isNew) created.push_back(path);
    if (path.empty()) {
      Failure(job.input, "the texture of material \"" + ase::QuotedText(texture.materialName) +
                             "\" could not be written into " + job.texturesDir + ": " + reason);
      allWritten = false;
      continue;
    }
    report.textures.push_back(path);
    std::string name = job.texturesBeside ? common::BaseName(path) : common::AbsolutePath(path);
    if (name.size() >= MS_MAX_PATH) {
      Print(FileWarning(
          job.input,
          "the path of " + path + " is longer than 255 characters: its file name alone written"));
      name = common::BaseName(path);
    }
    for (const int material : texture.materials) {
      model.materials[static_cast<size_t>(material)].diffuseTexture = name;
    }
  }
  return allWritten;
}
#endif

// What `model` holds as the export writes it, in words: "2 render meshes,
// 120 vertices, 80 triangles, 1 material, 0 collision objects".
std::string CountsText(const msModel& model) {
  const ModelCounts counts = CountModel(model);
  return common::Counted(counts.meshes, "render mesh", "render meshes") + ", " +
         common::Counted(counts.vertices, "vertex", "vertices") + ", " +
         common::Counted(counts.triangles, "triangle", "triangles") + ", " +
         common::Counted(counts.materials, "material", "materials") + ", " +
         common::Counted(counts.collisionObjects, "collision object", "collision objects");
}

// The conversion of Convert, filling `report` with what it wrote and
// `filesRead` with the files it read (the input first).
int ConvertFile(const Job& job, const PreviewOptions& previewOptions, FileReport& report,
                std::vector<std::string>& filesRead) {
  const std::string& input = job.input;
  const std::string& output = job.output;
  const std::string& png = job.png;
  // No longer a path than the plug-in's save dialog takes (256 chars with the NUL).
  if (output.size() >= MS_MAX_PATH) return Failure(output, "path longer than 255 characters");
  if (output == input || (output != kStandardOutput && SameFile(input, output))) {
    return Failure(output, "the output path is the input file");
  }
  if (!png.empty() && (png == input || SameFile(png, input))) {
    return Failure(png, "the preview path is the input file");
  }

  filesRead.push_back(input);
  StageTimes stages(input, job.verbose);
  // With -v, the stages' times once the conversion ends, however it ends.
  struct ShowTimes {
    const Job& job;
    StageTimes& stages;
    ~ShowTimes() {
      if (!job.verbose) return;
      stages.End();
      Print(FileMessage(job.input, "times: " + stages.Shown()));
    }
  } showTimes{job, stages};
  // With -v, a line for `text`.
  auto say = [&](const std::string& text) {
    if (job.verbose) Print(FileMessage(input, text));
  };
#ifdef ASE_WITH_IMPORT
  const StagesRunning stagesRunning(stages);
#endif
  stages.Begin("read");
  std::string error;
  ModelHandle model = nullptr;
#ifdef ASE_WITH_IMPORT
  std::vector<sceneimport::EmbeddedTexture> textures;
#endif
  if (common::EndsWithIgnoringCase(input, ".json")) {
    bool notADescription = false;
    model = memhost::LoadModelDescription(input, error, &notADescription);
    if (notADescription) error = "not a model description: " + error;
    // Texts the host could not hold whole are cut on a character boundary
    // here, as the import cuts those of 3D files.
    if (model != nullptr) {
      for (const std::string& line : common::CutTextLines(memhost::CutTextsToFit(*model))) {
        Print(FileWarning(input, line));
      }
    }
  } else {
#ifdef ASE_WITH_IMPORT
    MarkPhase(kImportLibrary);
    std::vector<std::string> opened;
    {
      ImportBounds bounds(input, job.importSeconds);
      sceneimport::CreaseRule crease;
      crease.degrees = job.shape.smoothingAngle;
      crease.everyMesh = job.shape.smoothingAngleSeen;
      model = ImportForCommand(input, error, textures, NoteStage, job.up, job.readRoots, crease,
                               &opened);
    }
    for (const std::string& path : opened) {
      if (path != input && !SameFile(path, input)) filesRead.push_back(path);
    }
    MarkPhase(kOwnCode);
#else
    error = "not a model description (.json); this ase-export is built without the import library";
#endif
  }
  for (const std::string& path : filesRead) say("read " + path);
  if (model == nullptr) return Failure(input, error);
  struct Release {
    ModelHandle model;
    ~Release() { msModel_Destroy(model); }
  } release{model};

  if (job.verbose) say("after reading: " + CountsText(*model));
  stages.Begin("shape");
  // Upright (done by the import), then scaled, then reduced, then moved to
  // its origin, so that what is written stands on it; the collision is
  // built from what that leaves.
  std::string placement;
  if (job.shape.simplify) {
    error = memhost::PlaceModel(*model, job.shape.scale, memhost::Origin::kKeep, &placement);
    if (!error.empty()) return Failure(input, error);
    if (!placement.empty()) Print(FileWarning(input, placement));
    SimplifyForCommand(*model, job.shape, input, report);
    error = memhost::PlaceModel(*model, 1.0, job.shape.origin);
  } else {
    error = memhost::PlaceModel(*model, job.shape.scale, job.shape.origin, &placement);
    if (error.empty() && !placement.empty()) Print(FileWarning(input, placement));
  }
  if (!error.empty()) return Failure(input, error);
  if (job.verbose) say("after scale, origin and triangle budget: " + CountsText(*model));
  stages.Begin("collision");
  if (!CollisionForCommand(model, job.collision, input)) return 1;
  if (job.verbose) say("after collision: " + CountsText(*model));
  stages.Begin("export");
  bool texturesWritten = true;
  // The textures this conversion made go again unless its ASE file, which
  // names them, takes its place; those kept from an earlier run stay.
  struct NewTextures {
    std::vector<std::string> paths;
    bool kept = false;
    ~NewTextures() {
      if (kept) return;
      for (const std::string& path : paths) common::RemoveFile(path);
      KeepOnStop();
    }
  } newTextures;
#ifdef ASE_WITH_IMPORT
  // An output that is no file (standard output, a pipe, a device) has no
  // folder for the textures beside it.
  if (!textures.empty() && job.texturesDir.empty()) {
    return UsageError(output + " is not a file, so the textures stored in " + input +
                      " have no folder beside it: add --textures DIR");
  }
  texturesWritten = WriteTextures(textures, job, *model, report, newTextures.paths);
#endif
  report.counts = CountModel(*model);
  report.counted = true;

  const int written = WriteAseFile(model, input, output);
  stages.End();
  if (written != 0) {
    report.textures.clear();
    return written;
  }
  newTextures.kept = true;
  for (const std::string& path : report.textures) say("wrote " + path);
  say("wrote " + output);
  int status = texturesWritten ? 0 : 1;
  if (png.empty()) return status;
  stages.Begin("preview");
#ifdef ASE_WITH_PREVIEW
  // Checked now that the output exists, whatever path spelled it.
  if (SameFile(png, output)) return Failure(png, "the preview path is the output file");
  std::string failedPath, reason;
  if (!preview::WritePreview(output, png, previewOptions, failedPath, reason)) {
    return Failure(failedPath, reason);
  }
  report.preview = png;
  say("wrote " + png);
#else
  (void)previewOptions;
#endif
  return status;
}

// Leaves `report` and the files read in `entry` for the command's process.
// A failure here only costs the report its details, and says so: the parent
// then reports the file by its exit status.
void LeaveReport(const FileReport& report, const std::vector<std::string>& filesRead,
                 long long entry) {
  if (!WriteReportEntry(entry, EntryText(FileReportJson(report), filesRead))) {
    Print(FileWarning(report.input, "its details could not be handed to the run's report"));
  }
}

}  // namespace

int Convert(const Job& job, const PreviewOptions& previewOptions) {
  FileReport report;
  LineRecord record;
  record.input = job.input;
  RecordLines(&record);
  // A Windows child is a new process: -q reaches it with its job.
  PrintOnlyErrors(job.quiet);
  std::vector<std::string> filesRead;
  const int status = ConvertFile(job, previewOptions, report, filesRead);
  RecordLines(nullptr);
  if (job.reportEntry >= 0) {
    report.input = job.input;
    report.ase = job.output;
    report.written = status == 0;
    report.reason = record.failure;
    report.warnings = record.warnings;
    LeaveReport(report, filesRead, job.reportEntry);
  }
  return status;
}

}  // namespace cli
