// The checks of a model's own collision meshes: sound shapes pass silently,
// each faulty one gives its line.
#include <gtest/gtest.h>

#include <cmath>

#include "CollisionCheck.h"
#include "Shapes.h"

namespace {

using shapes::BoxMesh;
using shapes::MeshOf;

// An octahedron with its corners on the axes, wound outwards.
msMesh Octahedron(const std::string& name) {
  return MeshOf(
      name, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
      {{0, 2, 4}, {1, 4, 2}, {0, 4, 3}, {1, 3, 4}, {0, 5, 2}, {1, 2, 5}, {0, 3, 5}, {1, 5, 3}});
}

// As an exporter writes a box (24 vertices), turned 30 degrees about z.
msMesh TurnedBox(const std::string& name) {
  msMesh mesh = shapes::SplitBoxMesh(name, {-1, -2, 0}, {1, 2, 3});
  const double c = std::cos(M_PI / 6);
  const double s = std::sin(M_PI / 6);
  for (msVertex& v : mesh.vertices) {
    const double x = v.position[0];
    const double y = v.position[1];
    v.position[0] = static_cast<float>(c * x - s * y);
    v.position[1] = static_cast<float>(s * x + c * y);
  }
  return mesh;
}

// The cube from -1 to 1 with its top pushed in: the top's middle at z 0.5.
msMesh DentedCube(const std::string& name) {
  msMesh mesh = BoxMesh(name, {-1, -1, -1}, {1, 1, 1});
  mesh.triangles.resize(10);  // the top's two triangles go
  msVertex middle;
  middle.position[2] = 0.5f;
  mesh.vertices.push_back(middle);
  const unsigned short ring[4] = {4, 5, 7, 6};
  for (int k = 0; k < 4; ++k) {
    msTriangle t;
    t.corners[0] = ring[k];
    t.corners[1] = ring[(k + 1) % 4];
    t.corners[2] = 8;
    mesh.triangles.push_back(t);
  }
  return mesh;
}

msMesh OpenBox(const std::string& name) {
  msMesh mesh = BoxMesh(name, {0, 0, 0}, {2, 2, 2});
  mesh.triangles.resize(10);
  return mesh;
}

msMesh InsideOutBox(const std::string& name) {
  msMesh mesh = BoxMesh(name, {0, 0, 0}, {2, 2, 2});
  for (msTriangle& t : mesh.triangles) std::swap(t.corners[1], t.corners[2]);
  return mesh;
}

// The unit cube with its top pushed half a unit along x.
msMesh SkewedBox(const std::string& name) {
  msMesh mesh = BoxMesh(name, {0, 0, 0}, {1, 1, 1});
  for (msVertex& v : mesh.vertices) v.position[0] += 0.5f * v.position[2];
  return mesh;
}

// A closed triangular prism: 6 corners.
msMesh Wedge(const std::string& name) {
  return MeshOf(
      name, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
      {{0, 2, 1}, {3, 4, 5}, {0, 1, 4}, {0, 4, 3}, {0, 3, 5}, {0, 5, 2}, {1, 2, 5}, {1, 5, 4}});
}

// A quad and the same quad wound the other way: closed, flat.
msMesh DoubleSidedQuad(const std::string& name) {
  return MeshOf(name, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}});
}

// A latitude-longitude sphere made in single precision: sin(pi) is not 0
// in floats, so its bottom pole is a ring of copies a few ten-millionths
// apart, which only a tolerance closes.
msMesh FloatSphere(const std::string& name) {
  const int segments = 12;
  const int rings = 6;
  std::vector<shapes::Corner> corners;
  for (int r = 0; r <= rings; ++r) {
    const float theta = 3.14159265f * static_cast<float>(r) / rings;
    for (int s = 0; s < segments; ++s) {
      const float phi = 6.2831853f * static_cast<float>(s) / segments;
      corners.push_back({4 * std::sin(theta) * std::cos(phi), 4 * std::cos(theta),
                         4 * std::sin(theta) * std::sin(phi)});
    }
  }
  std::vector<std::array<int, 3>> triangles;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const int a = r * segments + s;
      const int b = r * segments + (s + 1) % segments;
      triangles.push_back({a, b, a + segments});
      triangles.push_back({b, b + segments, a + segments});
    }
  }
  return MeshOf(name, corners, triangles);
}

struct CheckCase {
  const char* what;
  msMesh mesh;
  std::vector<std::string> lines;
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.what; }

class Checks : public testing::TestWithParam<CheckCase> {};

TEST_P(Checks, GiveOneLinePerFault) {
  msModel model;
  model.meshes.push_back(BoxMesh("Body", {0, 0, 0}, {1, 1, 1}));
  model.meshes.push_back(GetParam().mesh);
  EXPECT_EQ(collision::CheckCollisionMeshes(model), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, Checks,
    testing::Values(
        CheckCase{"convex_hull", Octahedron("MCDCX_Gem"), {}},
        CheckCase{"sphere", Octahedron("MCDSP_Ball"), {}},
        CheckCase{"float_sphere", FloatSphere("MCDSP_Dome"), {}},
        CheckCase{"box", BoxMesh("MCDBX_Crate", {-1, 0, 2}, {3, 1, 2.5f}), {}},
        CheckCase{"turned_split_box", TurnedBox("MCDBX_Turned"), {}},
        CheckCase{"box_as_hull", TurnedBox("MCDCX_Turned"), {}},
        CheckCase{"dented_hull",
                  DentedCube("MCDCX_Dent"),
                  {"MCDCX_Dent is not convex: 1 of its 9 vertices lies inside its hull (up to "
                   "0.50 units)"}},
        // Dented but not said to be convex: nothing wrong.
        CheckCase{"dented_cylinder", DentedCube("MCDCY_Dent"), {}},
        CheckCase{"open_box",
                  OpenBox("MCDBX_Open"),
                  {"MCDBX_Open is open: 4 edges belong to only one triangle"}},
        CheckCase{"inside_out_box",
                  InsideOutBox("MCDBX_Inside"),
                  {"MCDBX_Inside is inside out: its faces point inwards"}},
        CheckCase{"skewed_box",
                  SkewedBox("MCDBX_Skew"),
                  {"MCDBX_Skew is not a box: its 8 corners are not joined at right angles"}},
        CheckCase{"wedge_as_box",
                  Wedge("MCDBX_Wedge"),
                  {"MCDBX_Wedge is not a box: it has 6 corners, not 8"}},
        CheckCase{"flat_sphere", DoubleSidedQuad("MCDSP_Flat"), {"MCDSP_Flat encloses no volume"}},
        CheckCase{"no_triangles",
                  MeshOf("MCDCY_Empty", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}),
                  {"MCDCY_Empty has no triangles, so it encloses no volume"}},
        // Two faults of one mesh, each on its line.
        CheckCase{"open_wedge_as_box",
                  MeshOf("MCDBX_Half", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}),
                  {"MCDBX_Half is open: 3 edges belong to only one triangle",
                   "MCDBX_Half is not a box: it has 3 corners, not 8"}},
        // Named as the file names it, on one line.
        CheckCase{"name_with_line_break",
                  OpenBox("MCDBX_\"Lid\"\nTop"),
                  {"MCDBX_'Lid' Top is open: 4 edges belong to only one triangle"}},
        // Render meshes are not collision shapes, whatever their shape.
        CheckCase{"open_render_mesh", OpenBox("Lid"), {}}),
    [](const testing::TestParamInfo<CheckCase>& test) { return std::string(test.param.what); });

}  // namespace
