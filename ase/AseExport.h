// The export run: one model, one target file, one pass.
#ifndef ASE_ASE_EXPORT_H
#define ASE_ASE_EXPORT_H

#include "LineWriter.h"
#include "OutputFile.h"
#include "msModelLib.h"

namespace ase {

// Message box styles, with the values of the Windows constants.
enum : unsigned {
  kMbOk = 0x0,
  kMbIconError = 0x10,
  kMbIconExclamation = 0x30,
};

extern const char kMessageCaption[];     // "ASE for Kestrow Exporter"
extern const char kEmptyModelWarning[];  // "The model is empty!  Nothing exported!"
extern const char kWriteFailure[];       // "The file could not be written!"

struct UiMessage {
  const char* text;
  const char* caption;
  unsigned style;
  // For a write failure: the target path and the system's reason (may be
  // ""). Null for the empty-model warning.
  const char* path;
  const char* reason;
};

// What the run needs of its caller: a target path and a way to tell the user.
// The plug-in answers with the save dialog and message boxes, the command
// with its arguments and stderr, the tests with a script.
class ExportUi {
 public:
  // Writes the chosen path, NUL-terminated, into `path` of `capacity` chars
  // (which holds "" on entry). False when the user cancelled or the dialog
  // failed.
  virtual bool AskTargetPath(char* path, int capacity) = 0;
  // Shows a modal message and returns once the user has closed it.
  virtual void ShowMessage(const UiMessage& message) = 0;
  // Told once a file is written in which `count` texts were changed by the
  // text rule (TextRule.h). The plug-in changes them silently.
  virtual void NoteChangedTexts(int count) { (void)count; }

 protected:
  ~ExportUi() = default;
};

// What writing a model gave.
enum class ExportOutcome {
  kWritten,      // the whole file reached the sink
  kNoModel,      // the model handle is null: no host call, nothing written
  kNoMeshes,     // the model has no meshes: nothing written
  kWriteFailed,  // the sink refused bytes: what it took is not a whole file
};

struct ExportReport {
  ExportOutcome outcome;
  // Texts the text rule (TextRule.h) changed in the file; 0 unless written.
  int changedTexts;
};

// The export core: writes the ASE file of `model` into `sink` in one pass,
// section by section in file order, and says what happened. The model stays
// the caller's (it is never destroyed here); nothing is shown to anyone and
// nothing is taken from the heap.
ExportReport ExportModel(ModelHandle model, OutputSink& sink);

// The host's export run on top of ExportModel: checks the model, asks `ui`
// for the target, writes it through an OutputFile and tells the user.
//   -1: null model (nothing else happens), or the target could not be
//       opened or written (the user is told; the target is as it was).
//    0: the model has no meshes (the user is warned), the user cancelled,
//       or the file was written; only then is msModel_Destroy called, once,
//       after the file is closed and in place.
// `faults` is for the tests alone (WriteFaults.h): the host's flow passes
// none.
int RunExport(ModelHandle model, ExportUi& ui, WriteFaults* faults = nullptr);

}  // namespace ase

#endif  // ASE_ASE_EXPORT_H
