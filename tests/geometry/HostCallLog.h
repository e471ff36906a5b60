// The arguments of two host calls, as the export makes them. The test
// executable is linked with --wrap for these functions, so each call from the
// export core passes through a recorder on its way to the in-memory host.
#ifndef TESTS_GEOMETRY_HOST_CALL_LOG_H
#define TESTS_GEOMETRY_HOST_CALL_LOG_H

#include <vector>

#include "msModelLib.h"

namespace geometry_tests {

struct VertexRequest {
  MeshHandle mesh;
  int index;
};

// Records every msMesh_GetVertexAt and msMesh_GetVertexNormalAt call while it
// lives (one at a time).
class HostCallLog {
 public:
  HostCallLog();
  ~HostCallLog();
  HostCallLog(const HostCallLog&) = delete;
  HostCallLog& operator=(const HostCallLog&) = delete;

  std::vector<VertexRequest> vertexAt;
  std::vector<VertexRequest> vertexNormalAt;
};

}  // namespace geometry_tests

#endif  // TESTS_GEOMETRY_HOST_CALL_LOG_H
