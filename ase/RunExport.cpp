#include "AseExport.h"
#include "LineWriter.h"
#include "OutputFile.h"
#include "Sections.h"

namespace ase {

const char kMessageCaption[] = "ASE for Kestrow Exporter";
const char kEmptyModelWarning[] = "The model is empty!  Nothing exported!";
const char kWriteFailure[] = "The file could not be written!";

namespace {

void ShowWriteFailure(ExportUi& ui, const char* path, const char* reason) {
  ui.ShowMessage(UiMessage{kWriteFailure, kMessageCaption, kMbOk | kMbIconError, path, reason});
}

}  // namespace

namespace {

// The checks before anything is written: kWritten when the model may be.
ExportOutcome CheckModel(ModelHandle model) {
  if (model == nullptr) return ExportOutcome::kNoModel;
  if (msModel_GetMeshCount(model) == 0) return ExportOutcome::kNoMeshes;
  return ExportOutcome::kWritten;
}

// The whole file of a checked model: kWritten or kWriteFailed, and how many
// texts the text rule changed.
ExportReport WriteModel(ModelHandle model, OutputSink& sink) {
  LineWriter out(sink);
  bool collisionMeshSeen = false;
  WriteFileHeader(out, model);
  WriteMaterialList(out, model);
  WriteMergedObject(out, model, collisionMeshSeen);
  WriteCollisionObjects(out, model, collisionMeshSeen);
  // Every write is checked here at once: the writer's error is sticky.
  if (!out.Flush()) return ExportReport{ExportOutcome::kWriteFailed, 0};
  return ExportReport{ExportOutcome::kWritten, out.ChangedTexts()};
}

}  // namespace

ExportReport ExportModel(ModelHandle model, OutputSink& sink) {
  const ExportOutcome checked = CheckModel(model);
  if (checked != ExportOutcome::kWritten) return ExportReport{checked, 0};
  return WriteModel(model, sink);
}

int RunExport(ModelHandle model, ExportUi& ui, WriteFaults* faults) {
  // The checks come before the dialog: an empty model asks for no file.
  switch (CheckModel(model)) {
    case ExportOutcome::kNoModel:
      return -1;
    case ExportOutcome::kNoMeshes:
      ui.ShowMessage(UiMessage{kEmptyModelWarning, kMessageCaption, kMbOk | kMbIconExclamation,
                               nullptr, nullptr});
      return 0;
    default:
      break;
  }

  char path[MS_MAX_PATH] = "";
  if (!ui.AskTargetPath(path, MS_MAX_PATH)) return 0;
  path[MS_MAX_PATH - 1] = '\0';

  OutputFile file(faults);
  if (!file.Open(path)) {
    ShowWriteFailure(ui, path, file.Reason());
    return -1;
  }
  // Commit after a failed write would put a partial file in place.
  const ExportReport report = WriteModel(model, file);
  if (report.outcome != ExportOutcome::kWritten || !file.Commit()) {
    ShowWriteFailure(ui, path, file.Reason());
    return -1;
  }
  if (report.changedTexts > 0) ui.NoteChangedTexts(report.changedTexts);
  msModel_Destroy(model);
  return 0;
}

}  // namespace ase
