/*
 * Two mesh calls are caught at link time, their arguments appended to the live HostCallLog if
 * there is one, and the call is then forwarded, so the caller gets the same result with or without
 * a log.
 */
#include "HostCallLog.h"

namespace geometry_tests {
namespace {
HostCallLog* activeLog = nullptr;
}  // namespace

HostCallLog::HostCallLog() { activeLog = this; }
HostCallLog::~HostCallLog() { activeLog = nullptr; }

}  // namespace geometry_tests

using geometry_tests::activeLog;

// The names are fixed by the linker's --wrap option.
extern "C" {

// With --wrap, the __real_ name reaches the original function.
VertexHandle __real_msMesh_GetVertexAt(MeshHandle mesh, int index);
void __real_msMesh_GetVertexNormalAt(MeshHandle mesh, int vertexIndex, float normal[3]);

VertexHandle __wrap_msMesh_GetVertexAt(MeshHandle mesh, int index) {
  if (activeLog != nullptr) activeLog->vertexAt.push_back({mesh, index});
  return __real_msMesh_GetVertexAt(mesh, index);
}

void __wrap_msMesh_GetVertexNormalAt(MeshHandle mesh, int vertexIndex, float normal[3]) {
  if (activeLog != nullptr) activeLog->vertexNormalAt.push_back({mesh, vertexIndex});
  __real_msMesh_GetVertexNormalAt(mesh, vertexIndex, normal);
}

}  // extern "C"
