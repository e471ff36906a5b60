#include "WindowsUi.h"

#include <cstddef>
#include <cstring>

namespace plugin {
namespace {

// The structure as Windows 95 and NT 4 knew it, without the members added
// later; every version of the dialog accepts this size.
constexpr DWORD kDialogStructSize = 76;
static_assert(offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR) == kDialogStructSize,
              "the classic layout ends with lpTemplateName");

// The export run gives message box styles as numbers; they are Windows's.
static_assert(ase::kMbOk == MB_OK && ase::kMbIconError == MB_ICONERROR &&
                  ase::kMbIconExclamation == MB_ICONEXCLAMATION,
              "message box styles");

// Pairs of description and pattern, each NUL-terminated, and one more NUL
// (the literal's own) to end the list.
const char kFilter[] = "3DS MAX .ASE Files (*.ase)\0*.ase\0All Files (*.*)\0*.*\0";
const char kDialogTitle[] = "Export ASE format for Kestrow Static Mesh by Quenlin";
const char kDefaultExtension[] = "txt";

// Appends `from` to the text of `used` chars in `to`, within `capacity`.
size_t Append(char* to, size_t used, size_t capacity, const char* from) {
  while (*from != '\0' && used + 1 < capacity) to[used++] = *from++;
  to[used] = '\0';
  return used;
}

}  // namespace

void FillSaveDialog(OPENFILENAMEA& dialog, char* path, char* fileTitle) {
  std::memset(&dialog, 0, sizeof dialog);
  dialog.lStructSize = kDialogStructSize;
  dialog.lpstrFilter = kFilter;
  dialog.lpstrFile = path;
  dialog.nMaxFile = WindowsUi::kPathCapacity;
  dialog.lpstrFileTitle = fileTitle;
  dialog.nMaxFileTitle = WindowsUi::kPathCapacity;
  dialog.lpstrTitle = kDialogTitle;
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  dialog.lpstrDefExt = kDefaultExtension;
}

void ComposeMessageText(const ase::UiMessage& message, char* text, size_t capacity) {
  if (capacity == 0) return;
  size_t used = Append(text, 0, capacity, message.text);
  if (message.path != nullptr) {
    used = Append(text, used, capacity, "\n");
    used = Append(text, used, capacity, message.path);
    if (message.reason != nullptr && message.reason[0] != '\0') {
      used = Append(text, used, capacity, "\n");
      Append(text, used, capacity, message.reason);
    }
  }
}

bool WindowsUi::AskTargetPath(char* path, int capacity) {
  if (capacity < kPathCapacity) return false;
  fileTitle_[0] = '\0';
  OPENFILENAMEA dialog;
  FillSaveDialog(dialog, path, fileTitle_);
  return GetSaveFileNameA(&dialog) != 0;
}

void WindowsUi::ShowMessage(const ase::UiMessage& message) {
  char text[1024];
  ComposeMessageText(message, text, sizeof text);
  MessageBoxA(nullptr, text, message.caption, message.style);
}

}  // namespace plugin
