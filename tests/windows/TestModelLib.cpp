// The test build of msModelLib.dll: the in-memory host model library behind
// the tests' host wrapper, and two calls of its own through which the test
// host makes fixture models and sees which host calls an export made.
#include <cstdio>
#include <cstring>
#include <string>

#include "HostWrapper.h"
#include "ModelDescription.h"

namespace {

// Records from the first model loaded on.
testing_support::HostCallRecorder* recorder = nullptr;

}  // namespace

extern "C" {

// Builds the model that the description file at `path` holds; null (and a
// line on stderr) when it cannot. Counting of host calls starts here.
ModelHandle msTest_LoadModelDescription(const char* path) {
  try {
    std::string error;
    ModelHandle model = memhost::LoadModelDescription(path, error);
    if (model == nullptr) std::fprintf(stderr, "%s: %s\n", path, error.c_str());
    delete recorder;
    recorder = new testing_support::HostCallRecorder;
    return model;
  } catch (...) {
    return nullptr;
  }
}

// How often the host function named `function` was called since the last
// model was loaded.
int msTest_CallCount(const char* function) {
  try {
    return recorder != nullptr ? recorder->Count(function) : 0;
  } catch (...) {
    return -1;
  }
}

}  // extern "C"
