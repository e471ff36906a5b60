#include "Conversion.h"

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
#include "TextsToFit.h"
#ifdef ASE_WITH_IMPORT
#include "CommandImport.h"
#endif
#ifdef ASE_WITH_PREVIEW
#include "Preview.h"
#endif

namespace cli {

namespace {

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

  std::string error;
  ModelHandle model = nullptr;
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
    {
      ImportBounds bounds(input, job.importSeconds);
      model = ImportForCommand(input, error, NoteImportStage, job.up, job.readRoots);
    }
    MarkPhase(kOwnCode);
#else
    error = "not a model description (.json); this ase-export is built without the import library";
#endif
  }
  if (model == nullptr) return Failure(input, error);
  if (!CollisionForCommand(model, job.collision, input)) {
    msModel_Destroy(model);
    return 1;
  }

  const int written = WriteAseFile(model, input, output);
  msModel_Destroy(model);
  if (written != 0 || png.empty()) return written;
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
