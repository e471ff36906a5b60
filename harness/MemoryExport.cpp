/*
 * Runs an export into an in-memory sink and hands back both text and report.
 */
#include "MemoryExport.h"

#include <utility>

namespace testing_support {

ase::ExportReport ExportToText(ModelHandle model, std::string& text) {
  ase::StringSink sink;
  const ase::ExportReport report = ase::ExportModel(model, sink);
  // Replaces whatever `text` held, whatever the report says.
  text = std::move(sink.text);
  return report;
}

}  // namespace testing_support
