/*
 * Presents the exporter to the host as a plug-in object that holds its own title and passes each
 * export to ase::RunExport with a Windows user interface.
 */
#include "AseExporterPlugIn.h"

#include <cstring>

#include "AseExport.h"
#include "WindowsUi.h"

namespace {

const char kTitle[] = "ASE for Kestrow exporter by Quenlin";

}  // namespace

AseExporterPlugIn::AseExporterPlugIn() noexcept {
  static_assert(sizeof kTitle <= sizeof title_, "the title fits its buffer");
  std::memset(title_, 0, sizeof title_);
  std::memcpy(title_, kTitle, sizeof kTitle);
}

void* AseExporterPlugIn::Destroy(unsigned int flags) noexcept {
  // Copied first because `this` must not be used once the object is deleted.
  void* self = this;
  if ((flags & 1u) != 0) {
    delete this;
  } else {
    // Ends the object's life but leaves its memory to the caller.
    this->~AseExporterPlugIn();
  }
  return self;
}

int AseExporterPlugIn::QueryKind() noexcept { return 2; }

char* AseExporterPlugIn::QueryTitle() noexcept { return title_; }

int AseExporterPlugIn::RunExport(ModelHandle model) noexcept {
  try {
    plugin::WindowsUi ui;
    return ase::RunExport(model, ui);
  } catch (...) {
    return -1;
  }
}
