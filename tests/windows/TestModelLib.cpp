// The test build of msModelLib.dll: the in-memory host model library, and
// two calls of its own through which the test host makes fixture models and
// sees which host calls an export made.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "MemModel.h"
#include "ModelDescription.h"

namespace {

std::map<std::string, int>& CallCounts() {
  static std::map<std::string, int> counts;
  return counts;
}

void CountCall(const char* function, void*) { ++CallCounts()[function]; }

}  // namespace

extern "C" {

// Builds the model that the description file at `path` holds; null (and a
// line on stderr) when it cannot. Counting of host calls starts here.
ModelHandle msTest_LoadModelDescription(const char* path) {
  try {
    std::string error;
    ModelHandle model = memhost::LoadModelDescription(path, error);
    if (model == nullptr) std::fprintf(stderr, "%s: %s\n", path, error.c_str());
    CallCounts().clear();
    memhost::SetHostCallHook(CountCall, nullptr);
    return model;
  } catch (...) {
    return nullptr;
  }
}

// How often the host function named `function` was called since the last
// model was loaded.
int msTest_CallCount(const char* function) {
  try {
    const auto found = CallCounts().find(function);
    return found != CallCounts().end() ? found->second : 0;
  } catch (...) {
    return -1;
  }
}

}  // extern "C"
