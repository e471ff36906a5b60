#include <assimp/BaseImporter.h>

#include <assimp/Importer.hpp>
#include <cctype>
#include <exception>
#include <set>

#include "SceneImport.h"

namespace sceneimport {
namespace {

bool EndsWithExtension(const std::string& name, const std::string& extension) {
  if (name.size() <= extension.size()) return false;
  const size_t start = name.size() - extension.size();
  if (name[start - 1] != '.') return false;
  for (size_t i = 0; i < extension.size(); ++i) {
    const auto a = static_cast<unsigned char>(name[start + i]);
    const auto b = static_cast<unsigned char>(extension[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

}  // namespace

struct ReaderCheck::Library {
  Assimp::Importer importer;
};

ReaderCheck::ReaderCheck() : library_(new Library) {}

ReaderCheck::~ReaderCheck() { delete library_; }

bool ReaderCheck::SomeReaderTakes(const std::string& path) const {
  try {
    Assimp::Importer& importer = library_->importer;
    for (size_t i = 0; i < importer.GetImporterCount(); ++i) {
      Assimp::BaseImporter* reader = importer.GetImporter(i);
      std::set<std::string> extensions;
      reader->GetExtensionList(extensions);
      bool listed = false;
      for (const std::string& extension : extensions) {
        listed = listed || EndsWithExtension(path, extension);
      }
      // Each reader's own test looks at the file's first bytes only (a
      // signature, or the first tag of an XML format).
      if (listed && reader->CanRead(path, importer.GetIOHandler(), true)) return true;
    }
  } catch (const std::exception&) {
    // A test that fails leaves the file to the conversion, which says why.
    return true;
  }
  return false;
}

}  // namespace sceneimport
