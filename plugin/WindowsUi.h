// The export run's user interface on Windows: the common save dialog and
// message boxes, both modal and without an owner window.
#ifndef PLUGIN_WINDOWS_UI_H
#define PLUGIN_WINDOWS_UI_H

#include <windows.h>  // with commdlg.h

#include <cstddef>

#include "AseExport.h"

namespace plugin {

// Fills `dialog` for the save dialog: zeros, then the structure size of the
// classic layout (76 bytes), the ASE and all-files filters, `path` and
// `fileTitle` (each of 256 chars, holding "" or a proposal), the title, the
// flags OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST and the
// default extension "txt". The dialog keeps pointers to both buffers.
void FillSaveDialog(OPENFILENAMEA& dialog, char* path, char* fileTitle);

// The text of a message box: the message's text, then, for a write failure,
// the path and (when given) the reason, each on a line of its own. Truncated
// to `capacity` chars, terminator included.
void ComposeMessageText(const ase::UiMessage& message, char* text, size_t capacity);

class WindowsUi final : public ase::ExportUi {
 public:
  static constexpr int kPathCapacity = 256;

  // Shows the save dialog. `path` must hold kPathCapacity chars; false (and
  // no dialog) when `capacity` is smaller.
  bool AskTargetPath(char* path, int capacity) override;
  // Shows a message box with the message's caption and style.
  void ShowMessage(const ase::UiMessage& message) override;

 private:
  // The bare file name that the dialog writes beside the path; unused.
  char fileTitle_[kPathCapacity] = "";
};

}  // namespace plugin

#endif  // PLUGIN_WINDOWS_UI_H
