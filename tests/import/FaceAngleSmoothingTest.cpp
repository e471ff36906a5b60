// Smoothing groups from the angle between faces, for files whose normals
// are only their faces' own, read from small STL and OBJ files in memory.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "MemModel.h"
#include "SceneImport.h"

namespace {

using sceneimport::CreaseRule;
using sceneimport::ImportNotes;

struct ModelDeleter {
  void operator()(msModel* model) const { msModel_Destroy(model); }
};
using Model = std::unique_ptr<msModel, ModelDeleter>;

const double kPi = std::acos(-1.0);

Model ImportText(const std::string& text, const char* hint, const CreaseRule& crease) {
  ImportNotes notes;
  std::string error;
  Model model(sceneimport::ImportSceneBuffer(text.data(), text.size(), hint, notes, error,
                                             sceneimport::UpAxis::Y, nullptr, crease));
  EXPECT_NE(model, nullptr) << error;
  return model;
}

struct Point {
  double x, y, z;
};

Point Rim(int side, int sides, double y) {
  const double angle = 2.0 * kPi * side / sides;
  return {std::cos(angle), y, -std::sin(angle)};
}

std::vector<const msTriangle*> Triangles(const msModel& model) {
  std::vector<const msTriangle*> triangles;
  for (const msMesh& mesh : model.meshes) {
    for (const msTriangle& triangle : mesh.triangles) triangles.push_back(&triangle);
  }
  return triangles;
}

// The STL fixtures' corners have six decimals, which turns their faces by
// up to a fiftieth of a degree.
const double kFixtureDegrees = 0.05;

// The angle in degrees between a vertex normal and a direction, of any
// lengths.
double DegreesFrom(const float (&normal)[3], double x, double y, double z) {
  const double n[3] = {normal[0], normal[1], normal[2]};
  const double cross[3] = {n[1] * z - n[2] * y, n[2] * x - n[0] * z, n[0] * y - n[1] * x};
  const double sine = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
  return std::atan2(sine, n[0] * x + n[1] * y + n[2] * z) * 180.0 / kPi;
}

TEST(FaceAngleSmoothing, AFacetPartIsSmoothWhereItsFacesMeetAtLessThanTheAngle) {
  struct Case {
    const char* what;
    int sides;
    bool cone;
    CreaseRule crease;
    bool smoothSides;  // all side faces one group; else each side apart from its neighbours
  };
  const Case cases[] = {
      // 16 sides meet at 22.5 degrees, 6 at 60, the cone's 24 sides at 15
      // (and at its tip, 24 patches when they are hard).
      {"cylinder of 16 at the default 30", 16, false, {}, true},
      {"cylinder of 16 at 20", 16, false, {20.0, false}, false},
      {"cylinder of 6 at the default 30", 6, false, {}, false},
      {"cylinder of 6 at 61", 6, false, {61.0, false}, true},
      {"cylinder of 16 at 23", 16, false, {23.0, false}, true},
      // Sides 0.6 degrees apart: each facet's own normal is 0.3 degrees
      // from the smooth one, and gives way to it.
      {"cylinder of 600 at the default 30", 600, false, {}, true},
      {"cone of 24 at the default 30", 24, true, {}, true},
      {"cone of 24 at 5", 24, true, {5.0, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Model model =
        ImportText(import_fixtures::FacetSolidStl(c.sides, c.cone), "stl", c.crease);
    ASSERT_NE(model, nullptr);
    const std::vector<const msTriangle*> triangles = Triangles(*model);
    const size_t perSide = c.cone ? 1 : 2;
    const size_t sideCount = perSide * static_cast<size_t>(c.sides);
    ASSERT_EQ(triangles.size(), sideCount + (c.cone ? 1u : 2u) * static_cast<size_t>(c.sides));
    std::set<int> sideGroups, topGroups, bottomGroups;
    for (size_t t = 0; t < sideCount; ++t) sideGroups.insert(triangles[t]->smoothingGroup);
    for (size_t t = sideCount; t < triangles.size(); ++t) {
      const bool top = !c.cone && t < sideCount + static_cast<size_t>(c.sides);
      (top ? topGroups : bottomGroups).insert(triangles[t]->smoothingGroup);
    }
    // The caps are flat, and meet the sides at 90 degrees.
    EXPECT_EQ(bottomGroups.size(), 1u);
    EXPECT_EQ(sideGroups.count(*bottomGroups.begin()), 0u);
    if (!c.cone) {
      EXPECT_EQ(topGroups.size(), 1u);
      EXPECT_EQ(sideGroups.count(*topGroups.begin()), 0u);
    }
    if (c.smoothSides) {
      EXPECT_EQ(sideGroups.size(), 1u);
    } else {
      for (size_t s = 0; s < static_cast<size_t>(c.sides); ++s) {
        const size_t next = (s + 1) % static_cast<size_t>(c.sides);
        EXPECT_NE(triangles[perSide * s]->smoothingGroup, triangles[perSide * next]->smoothingGroup)
            << "sides " << s << " and " << next;
      }
    }

    // The normals are those of the groups: on a smooth side of the
    // cylinder, at a corner the two sides' faces there, each weighted by
    // its corner angles (90 degrees on each side), which points straight
    // out from the axis; on a cap, up or down.
    for (const msMesh& mesh : model->meshes) {
      for (size_t t = 0; t < mesh.triangles.size(); ++t) {
        for (unsigned short corner : mesh.triangles[t].corners) {
          const msVertex& vertex = mesh.vertices[corner];
          const double r = std::hypot(vertex.position[0], vertex.position[2]);
          if (t >= sideCount) {
            EXPECT_LT(
                DegreesFrom(vertex.normal, 0.0, c.cone ? -1.0 : vertex.position[1] - 1.0, 0.0),
                kFixtureDegrees)
                << "cap triangle " << t;
          } else if (c.smoothSides && !c.cone) {
            EXPECT_LT(
                DegreesFrom(vertex.normal, vertex.position[0] / r, 0.0, vertex.position[2] / r),
                kFixtureDegrees)
                << "side triangle " << t;
          }
        }
      }
    }
  }
}

TEST(FaceAngleSmoothing, ASmoothSurfaceCutIntoPiecesIsOneGroupWithOneNormalAtEachPlace) {
  // 39,600 facets, the two of each quad in one plane: about 79,600
  // vertices, more than one host mesh can number.
  const Model model = ImportText(import_fixtures::FacetSphereStl(100), "stl", CreaseRule());
  ASSERT_NE(model, nullptr);
  ASSERT_GE(model->meshes.size(), 2u);
  std::set<int> groups;
  std::map<std::array<float, 3>, std::array<float, 3>> normalAt;
  size_t triangles = 0;
  for (const msMesh& mesh : model->meshes) {
    triangles += mesh.triangles.size();
    // One smooth group without texture coordinates: one vertex a place.
    std::set<std::array<float, 3>> places;
    for (const msVertex& vertex : mesh.vertices) {
      places.insert({vertex.position[0], vertex.position[1], vertex.position[2]});
    }
    EXPECT_EQ(mesh.vertices.size(), places.size());
    for (const msTriangle& triangle : mesh.triangles) {
      groups.insert(triangle.smoothingGroup);
      for (unsigned short corner : triangle.corners) {
        const msVertex& vertex = mesh.vertices[corner];
        const std::array<float, 3> position = {vertex.position[0], vertex.position[1],
                                               vertex.position[2]};
        const std::array<float, 3> normal = {vertex.normal[0], vertex.normal[1], vertex.normal[2]};
        const auto seen = normalAt.emplace(position, normal);
        EXPECT_EQ(seen.first->second, normal) << "two normals at one place";
        // A smooth sphere's normal points out from its centre.
        EXPECT_LT(DegreesFrom(vertex.normal, position[0], position[1], position[2]), 0.5);
      }
    }
  }
  EXPECT_EQ(triangles, 39600u);
  EXPECT_EQ(groups.size(), 1u);
}

TEST(FaceAngleSmoothing, TrianglesWithoutAreaTakeNoGroupFromTheirNeighbours) {
  // The hexagonal cylinder, and 40 facets of no area along one of its side
  // edges, from (1, 0, 0) up to (1, 2, 0): more than 32 patches at a corner
  // if each took a group of its own.
  std::string stl = import_fixtures::FacetSolidStl(6, false);
  stl.erase(stl.rfind("endsolid"));
  for (int i = 0; i < 40; ++i) {
    const std::string y = std::to_string(0.05 * (i + 1));
    stl += " facet normal 0 0 0\n  outer loop\n   vertex 1 0 0\n   vertex 1 " + y +
           " 0\n   vertex 1 2 0\n  endloop\n endfacet\n";
  }
  stl += "endsolid part\n";
  ImportNotes notes;
  std::string error;
  const Model model(sceneimport::ImportSceneBuffer(stl.data(), stl.size(), "stl", notes, error,
                                                   sceneimport::UpAxis::Y));
  ASSERT_NE(model, nullptr) << error;
  EXPECT_EQ(notes.sharedSmoothingGroups, 0);
  const std::vector<const msTriangle*> triangles = Triangles(*model);
  ASSERT_EQ(triangles.size(), 6u * 4 + 40);
  for (size_t t = 24; t < triangles.size(); ++t) EXPECT_EQ(triangles[t]->smoothingGroup, 1);
  for (size_t side = 0; side < 6; ++side) {
    EXPECT_NE(triangles[2 * side]->smoothingGroup, triangles[2 * ((side + 1) % 6)]->smoothingGroup)
        << "side " << side;
  }
}

// How far the "faces" normals of HexPrism are turned from their faces':
// close enough to count as theirs, and far more than the fixture's rounding.
const double kTurnDegrees = 0.02;

// HexPrism's numbers have nine digits, and its faces are as exact as single
// precision holds them.
const double kPrismDegrees = 0.002;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// A hexagonal prism in OBJ, sides 60 degrees apart, one vertex per corner
// position shared by the faces: without normals, with one normal per face
// (its sides' turned by kTurnDegrees about y), or with normals pointing out
// from the axis (a smooth side).
std::string HexPrism(const char* normals) {
  std::string obj;
  for (int y = 0; y < 2; ++y) {
    for (int s = 0; s < 6; ++s) {
      const Point p = Rim(s, 6, y);
      obj += "v " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z) + "\n";
    }
  }
  const std::string kind = normals;
  for (int s = 0; s < 6 && kind != "none"; ++s) {
    const double angle = kind == "faces" ? 2.0 * kPi * (s + 0.5) / 6 + kTurnDegrees * kPi / 180.0
                                         : 2.0 * kPi * s / 6;
    obj += "vn " + Number(std::cos(angle)) + " 0 " + Number(-std::sin(angle)) + "\n";
  }
  obj += "vn 0 1 0\nvn 0 -1 0\n";
  const auto corner = [&](int v, int side, int radial) {
    if (kind == "none") return std::to_string(v);
    return std::to_string(v) + "//" + std::to_string(kind == "faces" ? side : radial);
  };
  for (int s = 0; s < 6; ++s) {
    const int n = (s + 1) % 6;
    obj += "f " + corner(1 + s, 1 + s, 1 + s) + " " + corner(1 + n, 1 + s, 1 + n) + " " +
           corner(7 + n, 1 + s, 1 + n) + " " + corner(7 + s, 1 + s, 1 + s) + "\n";
  }
  obj += "f";
  for (int s = 0; s < 6; ++s) obj += " " + corner(7 + s, 7, 7);
  obj += "\nf";
  for (int s = 6; s-- > 0;) obj += " " + corner(1 + s, 8, 8);
  return obj + "\n";
}

TEST(FaceAngleSmoothing, OnlyNormalsThatAreTheFacesOwnGiveWayToTheAngle) {
  struct Case {
    const char* normals;
    CreaseRule crease;
    bool smoothSides;
    size_t vertices;       // in all
    bool fileSideNormals;  // the sides' normals are the file's, kTurnDegrees off theirs
  };
  const Case cases[] = {
      // Each side flat and hard: 4 corners of its own; each cap 6. The
      // file's normals of flat sides are the groups' already, and stay.
      {"none", {}, false, 6 * 4 + 2 * 6, false},
      {"faces", {}, false, 6 * 4 + 2 * 6, true},
      // The file's own smooth side stays smooth, its 12 normals kept.
      {"radial", {}, true, 12 + 2 * 6, false},
      // Taken by angle in every mesh: 90 degrees makes the sides of 60 one,
      // and the caps at 90 stay apart. The file's corners of two sides at
      // one place, alike with the smooth normal, become one vertex.
      {"faces", {90.0, true}, true, 12 + 2 * 6, false},
      {"radial", {30.0, true}, false, 6 * 4 + 2 * 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.normals) + (c.crease.everyMesh ? ", every mesh" : ""));
    const Model model = ImportText(HexPrism(c.normals), "obj", c.crease);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->meshes.size(), 1u);
    const msMesh& mesh = model->meshes[0];
    ASSERT_EQ(mesh.triangles.size(), 6u * 2 + 2 * 4);
    EXPECT_EQ(mesh.vertices.size(), c.vertices);
    std::set<int> sideGroups;
    for (size_t t = 0; t < 12; ++t) sideGroups.insert(mesh.triangles[t].smoothingGroup);
    if (c.smoothSides) {
      EXPECT_EQ(sideGroups.size(), 1u);
    }
    for (size_t side = 0; side < 6 && !c.smoothSides; ++side) {
      const int group = mesh.triangles[2 * side].smoothingGroup;
      EXPECT_EQ(mesh.triangles[2 * side + 1].smoothingGroup, group) << "side " << side;
      EXPECT_NE(mesh.triangles[2 * ((side + 1) % 6)].smoothingGroup, group) << "side " << side;
    }
    for (size_t t = 12; t < mesh.triangles.size(); ++t) {
      EXPECT_EQ(sideGroups.count(mesh.triangles[t].smoothingGroup), 0u) << "cap triangle " << t;
    }
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
      for (unsigned short corner : mesh.triangles[t].corners) {
        const msVertex& vertex = mesh.vertices[corner];
        double x = 0.0, y = 0.0, z = 0.0;  // what the normal is to be
        if (t >= 12) {
          y = t < 16 ? 1.0 : -1.0;
        } else if (c.smoothSides) {
          const double r = std::hypot(vertex.position[0], vertex.position[2]);
          x = vertex.position[0] / r;
          z = vertex.position[2] / r;
        } else {
          const double angle = 2.0 * kPi * (static_cast<double>(t / 2) + 0.5) / 6;
          x = std::cos(angle);
          z = -std::sin(angle);
        }
        const double off = c.fileSideNormals && t < 12 ? kTurnDegrees : 0.0;
        EXPECT_NEAR(DegreesFrom(vertex.normal, x, y, z), off, kPrismDegrees) << "triangle " << t;
      }
    }
  }
}

}  // namespace
