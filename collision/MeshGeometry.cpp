/*
 * Splits a model's meshes into render and collision ones by the shape read from each name, and
 * copies their geometry out in model order. Render meshes lose their triangles and non-finite
 * vertices; collision meshes keep both.
 */
#include "MeshGeometry.h"

#include <cmath>

#include "MeshName.h"

namespace collision {
namespace {

// The mesh's name as the export reads it.
std::string HostMeshName(const msMesh& mesh) {
  char name[MS_MAX_NAME];
  ase::ReadMeshName(const_cast<msMesh*>(&mesh), name);
  return name;
}

RenderPoints ReadRenderPoints(const msMesh& mesh, std::string name) {
  RenderPoints render{std::move(name), {}};
  render.positions.reserve(mesh.vertices.size());
  for (const msVertex& vertex : mesh.vertices) {
    const float* p = vertex.position;
    // Dropping a vertex shifts the later ones down, which does no harm here because a render
    // mesh's triangles are not copied.
    if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) {
      render.positions.push_back({p[0], p[1], p[2]});
    }
  }
  return render;
}

CollisionMesh ReadCollisionMesh(const msMesh& mesh, std::string name, ase::CollisionShape shape) {
  CollisionMesh collision{std::move(name), shape, {}, {}};
  collision.positions.reserve(mesh.vertices.size());
  for (const msVertex& v : mesh.vertices) {
    // Non-finite positions stay in, since the triangle corners index this list: with vertex 2
    // dropped, corner 3 would name the old vertex 4.
    collision.positions.push_back({v.position[0], v.position[1], v.position[2]});
  }
  collision.triangles.reserve(mesh.triangles.size());
  for (const msTriangle& triangle : mesh.triangles) {
    collision.triangles.push_back({triangle.corners[0], triangle.corners[1], triangle.corners[2]});
  }
  return collision;
}

}  // namespace

ModelMeshes ReadModelMeshes(const msModel& model) {
  ModelMeshes meshes;
  for (const msMesh& mesh : model.meshes) {
    std::string name = HostMeshName(mesh);
    const ase::CollisionShape shape = ase::CollisionShapeOf(name.c_str());
    if (shape == ase::CollisionShape::kNone) {
      meshes.render.push_back(ReadRenderPoints(mesh, std::move(name)));
    } else {
      meshes.collision.push_back(ReadCollisionMesh(mesh, std::move(name), shape));
    }
  }
  return meshes;
}

}  // namespace collision
