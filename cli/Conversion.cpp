#include "Conversion.h"

#include <cstring>
#include <string>

#include "AseExport.h"
#include "ChildPhase.h"
#include "CommandCollision.h"
#include "Counted.h"
#include "ImportBounds.h"
#include "Messages.h"
#include "ModelDescription.h"
#include "PathNames.h"
#include "Paths.h"
#include "StageTimes.h"
#ifdef ASE_WITH_IMPORT
#include "CommandImport.h"
#endif
#ifdef ASE_WITH_PREVIEW
#include "Preview.h"
#endif

namespace cli {

namespace {

#ifdef ASE_WITH_IMPORT
// The stage reports of the conversion running in this process.
StageTimes* runningStages = nullptr;

// As NoteImportStage, and the stage report follows the import's stages:
// the library's reading and processing are "read", its release of the
// scene "release", this project's pruning and conversion "prune" and
// "convert".
void NoteStage(const char* stage) {
  NoteImportStage(stage);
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

// Writes the ASE file of `model` into `output`, which is replaced only once
// the whole file is written. Returns 0, or 1 after its line on stderr.
int WriteAseFile(ModelHandle model, const std::string& input, const std::string& output) {
  ase::OutputFile file;
  if (file.Open(output == kStandardOutput ? "/dev/stdout" : output.c_str())) {
    const ase::ExportReport report = ase::ExportModel(model, file);
    switch (report.outcome) {
      case ase::ExportOutcome::kWritten:
        if (!file.Commit()) break;
        if (report.changedTexts > 0) {
          Print(
              FileWarning(input, common::Counted(report.changedTexts, "text holds", "texts hold") +
                                     " quotation marks, control characters or (in the file "
                                     "name) braces, written as ', blanks, ( and )"));
        }
        return 0;
      case ase::ExportOutcome::kNoModel:
      case ase::ExportOutcome::kNoMeshes:
        return Failure(input, "the model has no meshes");
      case ase::ExportOutcome::kWriteFailed:
        break;
    }
  }
  const std::string reason = file.Reason();
  return Failure(output, reason.empty() ? "the file could not be written"
                                        : "the file could not be written (" + reason + ")");
}

}  // namespace

int Convert(const Job& job, const PreviewOptions& previewOptions) {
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

  StageTimes stages(input);
#ifdef ASE_WITH_IMPORT
  runningStages = &stages;
#endif
  stages.Begin("read");
  std::string error;
  ModelHandle model = nullptr;
  if (common::EndsWithIgnoringCase(input, ".json")) {
    model = memhost::LoadModelDescription(input, error);
  } else {
#ifdef ASE_WITH_IMPORT
    MarkPhase(kImportLibrary);
    {
      ImportBounds bounds(input, job.importSeconds);
      model = ImportForCommand(input, error, NoteStage, job.up, job.readRoots);
    }
    MarkPhase(kOwnCode);
#else
    error = "not a model description (.json); this ase-export is built without the import library";
#endif
  }
  if (model == nullptr) return Failure(input, error);
  stages.Begin("collision");
  if (!CollisionForCommand(model, job.collision, input)) {
    msModel_Destroy(model);
    return 1;
  }

  stages.Begin("export");
  const int written = WriteAseFile(model, input, output);
  stages.End();
  msModel_Destroy(model);
  if (written != 0 || png.empty()) return written;
  stages.Begin("preview");
#ifdef ASE_WITH_PREVIEW
  // Checked now that the output exists, whatever path spelled it.
  if (SameFile(png, output)) return Failure(png, "the preview path is the output file");
  std::string failedPath, reason;
  if (!preview::WritePreview(output, png, previewOptions, failedPath, reason)) {
    return Failure(failedPath, reason);
  }
#else
  (void)previewOptions;
#endif
  return 0;
}

}  // namespace cli
