// The ASE exporter's plug-in object.
#ifndef PLUGIN_ASE_EXPORTER_PLUG_IN_H
#define PLUGIN_ASE_EXPORTER_PLUG_IN_H

#include "PlugInBase.h"

class AseExporterPlugIn final : public PlugInBase {
 public:
  AseExporterPlugIn() noexcept;

  void* Destroy(unsigned int flags) noexcept override;
  int QueryKind() noexcept override;
  char* QueryTitle() noexcept override;
  // One export with the save dialog and message boxes; -1 also when anything
  // is thrown, which never reaches the host.
  int RunExport(ModelHandle model) noexcept override;

 private:
  ~AseExporterPlugIn() = default;  // only through Destroy

  char title_[64];
};

#endif  // PLUGIN_ASE_EXPORTER_PLUG_IN_H
