/*
 * Builds the benchmark model from formulas alone, so the same shape gives the same meshes on each
 * run. Materials come first, then grid surfaces with collision shapes placed among them, and a
 * last sphere closes the list. Each mesh builder fills a mesh of its own and then moves it into
 * the model. Corner numbers are local to their mesh and held in 16 bits.
 */
#include "BenchModel.h"

#include <cmath>
#include <string>

namespace bench {
namespace {

// Sine and cosine from additions, multiplications and floor alone, each
// exactly rounded on every platform (unlike the C library's), so that the
// Linux and the Windows benchmark build the same model.
float Sine(float angle) {
  constexpr double kTurn = 6.283185307179586;
  // Subtracts the nearest whole number of turns, since the short series below is accurate only
  // near zero: 7.0 is 1.11 turns, so one turn goes and 0.717 remains.
  double r = double{angle} - kTurn * std::floor(double{angle} / kTurn + 0.5);  // -pi .. pi
  const double r2 = r * r;
  double sum = 1.0 / 39916800;  // r^11 / 11! and down, Horner's way
  sum = 1.0 / 362880 - r2 * sum;
  sum = 1.0 / 5040 - r2 * sum;
  sum = 1.0 / 120 - r2 * sum;
  sum = 1.0 / 6 - r2 * sum;
  // sum now holds 1/3! - r^2/5! + ..., so this gives r - r^3/3! + r^5/5! and on to the r^11 term.
  r = r - r * r2 * sum;
  return static_cast<float>(r);
}

// cos(a) is sin(a + pi/2), so both share one series.
float Cosine(float angle) { return Sine(angle + 1.5707964f); }

void SetColour(float (&colour)[4], float r, float g, float b) {
  colour[0] = r;
  colour[1] = g;
  colour[2] = b;
  colour[3] = 1.0f;
}

void AddMaterials(msModel& model) {
  const char* names[] = {"Rock", "Bark", "Moss", "Metal"};
  for (int i = 0; i < 4; ++i) {
    msMaterial material;
    material.name = names[i];
    const float f = static_cast<float>(i);
    SetColour(material.ambient, 0.1f * f, 0.2f, 0.05f);
    SetColour(material.diffuse, 0.5f + 0.1f * f, 0.45f, 0.4f);
    SetColour(material.specular, 0.9f, 0.9f, 0.9f - 0.2f * f);
    material.shininess = 12.5f * f;
    material.transparency = 1.0f - 0.125f * f;
    material.diffuseTexture = std::string("textures/") + names[i] + ".tga";
    model.materials.push_back(material);
  }
}

// A height field over the grid, with its exact unit normal.
void AddGridMesh(msModel& model, int index, int columns, int rows) {
  msMesh mesh;
  mesh.name = "Terrain" + std::to_string(index);
  mesh.materialIndex = index % 4;
  const float step = 0.0625f + 0.001f * static_cast<float>(index % 7);
  const float offsetX = static_cast<float>(index % 5) * 40.0f - 80.0f;
  const float offsetZ = static_cast<float>(index / 5) * 17.0f - 60.0f;
  mesh.vertices.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      msVertex& v = mesh.vertices[static_cast<size_t>(r * columns + c)];
      // Column (columns - 1) / 2 lies on x = 0 when the offset cancels it.
      const float x =
          (index % 5 == 2 ? 0.0f : offsetX) + static_cast<float>(c - (columns - 1) / 2) * step;
      const float z = offsetZ + static_cast<float>(r) * step;
      const float y =
          3.0f * Sine(0.11f * x) * Cosine(0.07f * z) + 0.01f * static_cast<float>(index);
      v.position[0] = x;
      v.position[1] = y;
      v.position[2] = z;
      // Partial derivatives of the height above: 3 * 0.11 gives 0.33 and 3 * 0.07 gives 0.21. The
      // normal is (-dx, 1, -dz) over its length, which is at least 1.
      const float dx = 0.33f * Cosine(0.11f * x) * Cosine(0.07f * z);
      const float dz = -0.21f * Sine(0.11f * x) * Sine(0.07f * z);
      const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
      v.normal[0] = -dx / length;
      v.normal[1] = 1.0f / length;
      v.normal[2] = -dz / length;
      // Runs from 0 to 1 across the grid, which needs at least two columns and two rows, as the
      // divisors are one less.
      v.texCoords[0] = static_cast<float>(c) / static_cast<float>(columns - 1);
      v.texCoords[1] = static_cast<float>(r) / static_cast<float>(rows - 1);
      // About a third of the vertices get no bone. The others take one per strip of 16 columns,
      // wrapped into 0 to 11 to suit the model's boneCount of 12: column 200 is in strip 12, which
      // gives bone 0.
      v.boneIndex = (c + r) % 3 == 0 ? -1 : (c / 16) % 12;
    }
  }
  mesh.triangles.reserve(static_cast<size_t>(columns - 1) * static_cast<size_t>(rows - 1) * 2);
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c + 1 < columns; ++c) {
      const auto at = [columns](int row, int column) {
        return static_cast<unsigned short>(row * columns + column);
      };
      // Groups 1 to 8 in blocks of 32 by 32 cells: column 249 of row 99 gives 1 + (7 + 3) % 8 = 3.
      const unsigned char group = static_cast<unsigned char>(1 + (c / 32 + r / 32) % 8);
      // Both triangles wind so that they face +y, the side of the vertex normals, and share the
      // diagonal from (r + 1, c) to (r, c + 1).
      mesh.triangles.push_back(msTriangle{{at(r, c), at(r + 1, c), at(r, c + 1)}, group});
      mesh.triangles.push_back(msTriangle{{at(r, c + 1), at(r + 1, c), at(r + 1, c + 1)}, group});
    }
  }
  model.meshes.push_back(std::move(mesh));
}

void AddVertex(msMesh& mesh, float x, float y, float z) {
  msVertex v;
  v.position[0] = x;
  v.position[1] = y;
  v.position[2] = z;
  const float length = std::sqrt(x * x + y * y + z * z);
  // The direction from the origin serves as the normal; a vertex at the origin gets zeros instead
  // of a division by zero.
  for (int k = 0; k < 3; ++k) v.normal[k] = length > 0.0f ? v.position[k] / length : 0.0f;
  mesh.vertices.push_back(v);
}

void AddTriangle(msMesh& mesh, int a, int b, int c) {
  mesh.triangles.push_back(
      msTriangle{{static_cast<unsigned short>(a), static_cast<unsigned short>(b),
                  static_cast<unsigned short>(c)},
                 0});
}

void AddCollisionBox(msModel& model) {
  msMesh mesh;
  mesh.name = "MCDBX_crate";
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the side on x, y and z: corner 5 (binary 101) is (2.5, 0, 1.75).
    AddVertex(mesh, (i & 1) != 0 ? 2.5f : -2.5f, (i & 2) != 0 ? 4.0f : 0.0f,
              (i & 4) != 0 ? 1.75f : -1.75f);
  }
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : faces) {
    AddTriangle(mesh, f[0], f[1], f[2]);
    AddTriangle(mesh, f[0], f[2], f[3]);
  }
  model.meshes.push_back(std::move(mesh));
}

// A latitude-longitude sphere; its poles repeat a vertex per column, so the
// first and last rows of triangles are degenerate.
void AddCollisionSphere(msModel& model, const char* name, float radius, int segments) {
  msMesh mesh;
  mesh.name = name;
  const int rings = segments / 2;
  for (int r = 0; r <= rings; ++r) {
    const float theta = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s < segments; ++s) {
      const float phi = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
      AddVertex(mesh, radius * Sine(theta) * Cosine(phi), radius * Cosine(theta),
                radius * Sine(theta) * Sine(phi));
    }
  }
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const int a = r * segments + s;
      // The last column joins the first: with 24 segments, row 1 and s = 23 give a = 47 and b =
      // 24.
      const int b = r * segments + (s + 1) % segments;
      AddTriangle(mesh, a, a + segments, b);
      AddTriangle(mesh, b, a + segments, b + segments);
    }
  }
  model.meshes.push_back(std::move(mesh));
}

}  // namespace

msModel* BuildBenchModel(const BenchModelShape& shape) {
  msModel* model = new msModel;
  model->comment = "Benchmark terrain with collision shapes";
  model->fileName = "C:\\models\\bench_terrain.kms";
  model->totalFrames = 120;
  model->boneCount = 12;
  AddMaterials(*model);
  // Collision meshes stand between render meshes, as in a real model.
  for (int i = 0; i < shape.renderMeshes; ++i) {
    AddGridMesh(*model, i, shape.gridColumns, shape.gridRows);
    // A shape with a single render mesh gets the box but no dome.
    if (i == 0) AddCollisionBox(*model);
    if (i == 1) AddCollisionSphere(*model, "MCDSP_dome", 6.0f, 24);
  }
  AddCollisionSphere(*model, "MCDCX_hull", 40.0f, 12);
  return model;
}

// The standard shape with one render mesh has 50,000 grid, 12 box and 144 hull triangles, 50,156
// in all.
long CountTriangles(const msModel& model) {
  long n = 0;
  for (const msMesh& mesh : model.meshes) n += static_cast<long>(mesh.triangles.size());
  return n;
}

long CountVertices(const msModel& model) {
  long n = 0;
  for (const msMesh& mesh : model.meshes) n += static_cast<long>(mesh.vertices.size());
  return n;
}

}  // namespace bench
