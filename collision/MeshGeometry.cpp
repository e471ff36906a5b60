#include "MeshGeometry.h"

#include <cmath>

#include "TextRule.h"

namespace collision {

std::string HostMeshName(const msMesh& mesh) {
  char name[MS_MAX_NAME] = {};
  msMesh_GetName(const_cast<msMesh*>(&mesh), name, MS_MAX_NAME);
  name[MS_MAX_NAME - 1] = '\0';
  return name;
}

std::string ShownName(const std::string& name) {
  std::string shown = name;
  ase::MakeQuotedText(shown.data());
  return shown;
}

std::vector<RenderMesh> RenderMeshes(const msModel& model) {
  std::vector<RenderMesh> meshes;
  for (const msMesh& mesh : model.meshes) {
    RenderMesh render{HostMeshName(mesh), {}};
    if (ase::IsCollisionMeshName(render.name.c_str())) continue;
    render.positions.reserve(mesh.vertices.size());
    for (const msVertex& vertex : mesh.vertices) {
      const float* p = vertex.position;
      if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) {
        render.positions.push_back({p[0], p[1], p[2]});
      }
    }
    meshes.push_back(std::move(render));
  }
  return meshes;
}

std::vector<std::string> CollisionMeshNames(const msModel& model) {
  std::vector<std::string> names;
  for (const msMesh& mesh : model.meshes) {
    std::string name = HostMeshName(mesh);
    if (ase::IsCollisionMeshName(name.c_str())) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace collision
