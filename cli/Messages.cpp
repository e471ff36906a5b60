/*
 * Builds the command's stderr lines, and keeps the two settings they depend on: the record being
 * filled and whether only errors are wanted. Both last for the whole process.
 */
#include "Messages.h"

#include "PathNames.h"
#include "ShownText.h"

namespace cli {

namespace {

constexpr char kPrefix[] = "ase-export: ";

// Not owned: what it points to must live until RecordLines is given another pointer or null.
LineRecord* record = nullptr;
bool onlyErrors = false;

}  // namespace

std::string Message(const std::string& text) { return kPrefix + common::ShownText(text) + "\n"; }

std::string FileMessage(const std::string& path, const std::string& text) {
  return kPrefix + common::ShownText(common::ShownSpelling(path)) + ": " + common::ShownText(text) +
         "\n";
}

void RecordLines(LineRecord* to) { record = to; }

std::string FileWarning(const std::string& path, const std::string& text) {
  // Noted before the quiet check, so that the report gets warnings that are not printed.
  if (record != nullptr) record->warnings.push_back(text);
  if (onlyErrors) return "";
  return FileMessage(path, "warning: " + text);
}

std::string StatusLine(const std::string& text) {
  if (onlyErrors) return "";
  return kClearLine + (kPrefix + common::ShownText(text));
}

std::string FileNote(const std::string& path, const std::string& text) {
  return onlyErrors ? "" : FileMessage(path, text);
}

std::string RunNote(const std::string& text) { return onlyErrors ? "" : Message(text); }

void PrintOnlyErrors(bool only) { onlyErrors = only; }

int Failure(const std::string& path, const std::string& reason) {
  if (record != nullptr) {
    // The reason is stored as given, without the escapes of the printed line; a later failure
    // overwrites it.
    record->failure = path == record->input ? reason : common::ShownSpelling(path) + ": " + reason;
  }
  Print(FileMessage(path, reason));
  return 1;
}

int UsageError(const std::string& message) {
  // The hint is appended after Message has run, so its line end is not turned into an escape.
  Print(Message(message) + "Try 'ase-export --help' for more information.\n");
  return 2;
}

}  // namespace cli
