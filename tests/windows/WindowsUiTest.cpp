// The settings of the save dialog and the texts of the message boxes, checked
// without showing either. Exit 0 when every check holds.
#include <cstdio>
#include <cstring>

#include "WindowsUi.h"

namespace {

// Shared by both check functions: a failed check is only counted, so the later ones still run, and
// main turns the total into the exit status.
int failures = 0;

void Check(bool holds, const char* what) {
  if (!holds) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

void CheckSaveDialog() {
  char path[256] = "";
  char fileTitle[256] = "";
  OPENFILENAMEA dialog;
  std::memset(&dialog, 0xA5, sizeof dialog);  // everything not set must be zeroed
  plugin::FillSaveDialog(dialog, path, fileTitle);

  // 76 bytes is the 32-bit structure up to lpTemplateName, without the later pvReserved,
  // dwReserved and FlagsEx.
  Check(dialog.lStructSize == 76, "lStructSize is 76");
  Check(dialog.hwndOwner == nullptr, "no owner window");
  Check(dialog.hInstance == nullptr, "no instance");
  // The literal's own terminator follows the last written \0, so sizeof counts the closing double
  // NUL and memcmp covers it too; strcmp would stop after the first text.
  static const char kFilter[] = {"3DS MAX .ASE Files (*.ase)\0*.ase\0All Files (*.*)\0*.*\0"};
  Check(dialog.lpstrFilter != nullptr &&
            std::memcmp(dialog.lpstrFilter, kFilter, sizeof kFilter) == 0,
        "the two filter pairs, each text ending in a NUL, and one more NUL");
  Check(dialog.lpstrCustomFilter == nullptr && dialog.nMaxCustFilter == 0, "no custom filter");
  // With index 0 and no custom filter, Windows starts on the first pair, *.ase.
  Check(dialog.nFilterIndex == 0, "filter index 0");
  Check(dialog.lpstrFile == path && dialog.nMaxFile == 256, "the path buffer of 256 chars");
  Check(dialog.lpstrFileTitle == fileTitle && dialog.nMaxFileTitle == 256,
        "the file-title buffer of 256 chars");
  Check(dialog.lpstrInitialDir == nullptr, "no initial directory");
  Check(dialog.lpstrTitle != nullptr &&
            std::strcmp(dialog.lpstrTitle,
                        "Export ASE format for Kestrow Static Mesh by Quenlin") == 0,
        "the dialog's title");
  // 0x800 + 0x4 + 0x2: OFN_PATHMUSTEXIST, OFN_HIDEREADONLY and OFN_OVERWRITEPROMPT.
  Check(dialog.Flags == 0x806, "flags 0x806");
  Check(dialog.nFileOffset == 0 && dialog.nFileExtension == 0, "offsets zero");
  Check(dialog.lpstrDefExt != nullptr && std::strcmp(dialog.lpstrDefExt, "txt") == 0,
        "default extension txt");
  Check(dialog.lCustData == 0 && dialog.lpfnHook == nullptr && dialog.lpTemplateName == nullptr,
        "no hook and no template");
  // The dialog takes its initial file name from lpstrFile, so text left in path would show up as a
  // suggestion.
  Check(path[0] == '\0' && fileTitle[0] == '\0', "the buffers hold the empty string");
}

// The style is a plain number so that the ase constants are compared with the values MessageBox
// expects, not with themselves.
struct MessageCase {
  ase::UiMessage message;
  const char* text;
  unsigned style;
};

void CheckMessages() {
  // The cases cover both details null, both given, and an empty last one, which must add no
  // trailing line feed.
  const MessageCase cases[] = {
      {{ase::kEmptyModelWarning, ase::kMessageCaption, ase::kMbOk | ase::kMbIconExclamation,
        nullptr, nullptr},
       "The model is empty!  Nothing exported!",
       0x30},
      {{ase::kWriteFailure, ase::kMessageCaption, ase::kMbOk | ase::kMbIconError,
        "C:\\models\\crate.ase", "No space left on device"},
       "The file could not be written!\nC:\\models\\crate.ase\nNo space left on device",
       0x10},
      {{ase::kWriteFailure, ase::kMessageCaption, ase::kMbOk | ase::kMbIconError, "crate.ase", ""},
       "The file could not be written!\ncrate.ase",
       0x10},
  };
  for (const MessageCase& c : cases) {
    char text[1024];
    plugin::ComposeMessageText(c.message, text, sizeof text);
    Check(std::strcmp(text, c.text) == 0, c.text);
    Check(std::strcmp(c.message.caption, "ASE for Kestrow Exporter") == 0, "the caption");
    Check(c.message.style == c.style, "the style");
  }

  // A text longer than the buffer is cut and stays terminated.
  char small[12];
  // Filling with 'x' leaves no stray NUL, so the terminator has to come from ComposeMessageText.
  std::memset(small, 'x', sizeof small);
  plugin::ComposeMessageText(cases[1].message, small, sizeof small);
  // 11 characters and the NUL fill the 12 bytes exactly.
  Check(std::strcmp(small, "The file co") == 0, "a long text is cut to the buffer");
}

}  // namespace

int main() {
  CheckSaveDialog();
  CheckMessages();
  std::printf("%s\n", failures == 0 ? "all user interface checks hold" : "checks failed");
  return failures == 0 ? 0 : 1;
}
