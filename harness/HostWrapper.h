// A test-only layer over the in-memory host library, through which a test
// watches the host calls an export makes and makes the host misbehave as a
// faulty one might. A program gets it by linking the `host_wrapper` library,
// whose link options (the linker's --wrap, one per host function) send every
// host call of the program through this layer on its way to the in-memory
// library. Without a recorder or faults in place, calls pass unchanged.
#ifndef HARNESS_HOST_WRAPPER_H
#define HARNESS_HOST_WRAPPER_H

#include <map>
#include <string>
#include <vector>

#include "MemModel.h"

namespace testing_support {

struct VertexRequest {
  MeshHandle mesh;
  int index;
};

// Records the host calls made while it lives (one recorder at a time).
class HostCallRecorder {
 public:
  HostCallRecorder();
  ~HostCallRecorder();
  HostCallRecorder(const HostCallRecorder&) = delete;
  HostCallRecorder& operator=(const HostCallRecorder&) = delete;

  int Count(const std::string& function) const;

  // Every call's function name, in order.
  std::vector<std::string> calls;
  // The arguments of the msMesh_GetVertexAt and msMesh_GetVertexNormalAt
  // calls, in order.
  std::vector<VertexRequest> vertexAt;
  std::vector<VertexRequest> vertexNormalAt;
  // Called on every call before it reaches the host, once it is recorded.
  void (*onCall)(const std::string& function, void* context) = nullptr;
  void* context = nullptr;
};

// Makes the host misbehave while it lives (one at a time).
class HostFaults {
 public:
  HostFaults();
  ~HostFaults();
  HostFaults(const HostFaults&) = delete;
  HostFaults& operator=(const HostFaults&) = delete;

  // Counts the host reports in place of the real ones, by handle: above the
  // real count the indices past the items give null handles, and a count may
  // be negative.
  std::map<ModelHandle, int> meshCount;
  std::map<ModelHandle, int> materialCount;
  std::map<MeshHandle, int> vertexCount;
  std::map<MeshHandle, int> triangleCount;
  // When set, text functions fill the whole buffer and leave out the
  // terminating NUL whenever the text is as long as the buffer or longer.
  bool unterminatedTexts = false;
};

}  // namespace testing_support

#endif  // HARNESS_HOST_WRAPPER_H
