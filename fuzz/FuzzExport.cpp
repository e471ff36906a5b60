#include "FuzzExport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "LineWriter.h"
#include "Sections.h"

namespace fuzzing {
namespace {

class StringSink final : public ase::OutputSink {
 public:
  explicit StringSink(std::string& text) : text_(text) {}
  bool Write(const char* data, size_t size) override {
    text_.append(data, size);
    return true;
  }

 private:
  std::string& text_;
};

}  // namespace

std::string ExportToText(ModelHandle model) {
  std::string text;
  StringSink sink(text);
  // The writer's buffer is large; keep it off the stack.
  auto out = std::make_unique<ase::LineWriter>(sink);
  bool collisionMeshSeen = false;
  ase::WriteFileHeader(*out, model);
  ase::WriteMaterialList(*out, model);
  ase::WriteMergedObject(*out, model, collisionMeshSeen);
  ase::WriteCollisionObjects(*out, model, collisionMeshSeen);
  if (!out->Flush()) {
    std::fprintf(stderr, "the line writer failed on a sink that never fails\n");
    std::abort();
  }
  return text;
}

void RequireWellFormed(const std::string& text, const hardening::AseCheckOptions& options) {
  const std::string fault = hardening::CheckAseStructure(text, options);
  if (fault.empty()) return;
  std::fprintf(stderr, "malformed export: %s\n----\n%s----\n", fault.c_str(), text.c_str());
  std::abort();
}

}  // namespace fuzzing
