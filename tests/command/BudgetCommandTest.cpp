// The triangle budget as the command runs it: a mesh too large for one host
// mesh, its faces in scrambled order, reaches the budget; --origin places
// what is written after the budget, and the collision with it; a count the
// seams hold says which seams and how many vertices lie on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "support/TestSupport.h"

namespace {

using command_test::Outcome;
using command_test::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;
using Point = std::array<double, 3>;

// The positions of the *MESH_VERTEX lines of each *GEOMOBJECT of an ASE
// file, by the object's *NODE_NAME.
std::vector<std::pair<std::string, std::vector<Point>>> AseObjects(const std::string& text) {
  std::vector<std::pair<std::string, std::vector<Point>>> objects;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    char name[256];
    Point p;
    int index;
    if (line.find("*GEOMOBJECT {") != std::string::npos) {
      objects.emplace_back();
    } else if (!objects.empty() && objects.back().first.empty() &&
               std::sscanf(line.c_str(), " *NODE_NAME \"%255[^\"]\"", name) == 1) {
      objects.back().first = name;
    } else if (!objects.empty() && std::sscanf(line.c_str(), " *MESH_VERTEX %d %lf %lf %lf", &index,
                                               &p[0], &p[1], &p[2]) == 4) {
      objects.back().second.push_back(p);
    }
  }
  return objects;
}

int FaceCount(const std::string& text) {
  int faces = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    faces += line.find("*MESH_FACE ") != std::string::npos;
  }
  return faces;
}

// A wavy sheet of `n` x `n` quads over [-1, 1] x [-1, 1], as an OBJ file
// without normals or texture coordinates, its faces in scrambled order (the
// triangle at i written at i * 7919 modulo the count).
std::string ScrambledSheetObj(int n) {
  std::string text;
  char line[128];
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const double x = -1.0 + 2.0 * i / n, z = -1.0 + 2.0 * j / n;
      std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", x,
                    0.1 * std::sin(6 * x) * std::cos(5 * z), z);
      text += line;
    }
  }
  const int count = 2 * n * n;
  for (long long k = 0; k < count; ++k) {
    const int t = static_cast<int>(k * 7919 % count);
    const int quad = t / 2, i = quad / n, j = quad % n;
    const int a = i * (n + 1) + j + 1, b = a + 1, c = a + n + 1, d = c + 1;  // 1-based
    if (t % 2 == 0) {
      std::snprintf(line, sizeof line, "f %d %d %d\n", a, b, d);
    } else {
      std::snprintf(line, sizeof line, "f %d %d %d\n", a, d, c);
    }
    text += line;
  }
  return text;
}

TEST(BudgetCommand, AMeshOverTheVertexLimitInScrambledOrderReachesTheBudget) {
  TempDir dir;
  // 261 * 261 = 68121 vertices, more than one host mesh holds.
  WriteFile(dir.File("sheet.obj"), ScrambledSheetObj(260));
  const Outcome outcome = RunCommand({dir.File("sheet.obj"), "--max-triangles", "2000"}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string prefix =
      "ase-export: " + dir.File("sheet.obj") + ": 135200 triangles simplified to ";
  ASSERT_EQ(outcome.err.rfind(prefix, 0), 0u) << outcome.err;
  const int after = std::stoi(outcome.err.substr(prefix.size()));
  EXPECT_LE(after, 2000);
  EXPECT_GT(after, 500);
  EXPECT_EQ(FaceCount(command_test::ReadAse(dir.File("sheet.ase"))), after);
}

// A model description of one mesh: a sheet of `n` x `n` quads over
// [-1, 1] x [-1, 1] in x and z (y up), flat but for a broad shallow dip
// around (0.5, -0.3), its deepest vertex at y = -0.05; texture coordinates
// from x and z; one smoothing group.
std::string PittedSheetJson(int n) {
  nlohmann::json vertices = nlohmann::json::array(), triangles = nlohmann::json::array();
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const double x = -1.0 + 2.0 * i / n, z = -1.0 + 2.0 * j / n;
      const double r2 = (x - 0.5) * (x - 0.5) + (z + 0.3) * (z + 0.3);
      vertices.push_back({{"position", {x, -0.05 * std::exp(-r2 / 0.1), z}},
                          {"normal", {0, 1, 0}},
                          {"uv", {(x + 1) / 2, (z + 1) / 2}}});
    }
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
      triangles.push_back({{"corners", {a, b, d}}, {"smoothingGroup", 1}});
      triangles.push_back({{"corners", {a, d, c}}, {"smoothingGroup", 1}});
    }
  }
  return nlohmann::json{{"materials", {{{"name", "Ground"}}}},
                        {"meshes",
                         {{{"name", "Sheet"},
                           {"materialIndex", 0},
                           {"vertices", vertices},
                           {"triangles", triangles}}}}}
      .dump();
}

TEST(BudgetCommand, TheOriginPlacesWhatIsWrittenAfterTheBudget) {
  TempDir dir;
  WriteFile(dir.File("pit.json"), PittedSheetJson(40));
  const Outcome outcome = RunCommand({dir.File("pit.json"), "--origin", "bottom", "--max-triangles",
                                      "20", "--simplify-error", "1", "--collision", "box"},
                                     dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const auto objects = AseObjects(command_test::ReadAse(dir.File("pit.ase")));
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[1].first, "MCDBX_Sheet");
  for (const auto& [name, points] : objects) {
    ASSERT_FALSE(points.empty()) << name;
    double low[3] = {1e30, 1e30, 1e30}, high[3] = {-1e30, -1e30, -1e30};
    for (const Point& p : points) {
      for (size_t a = 0; a < 3; ++a) {
        low[a] = std::min(low[a], p[a]);
        high[a] = std::max(high[a], p[a]);
      }
    }
    // The file is z up: the written surface, and the box around it, stand
    // on 0, their footprint centred on it.
    EXPECT_EQ(low[2], 0.0) << name;
    EXPECT_EQ(low[0] + high[0], 0.0) << name;
    EXPECT_EQ(low[1] + high[1], 0.0) << name;
    // The deepest vertex, 0.05 below the flat edges, is gone: what stands
    // on 0 is higher up.
    EXPECT_LT(high[2], 0.049) << name;
  }
}

// A model description of a unit sphere of `rings` x `segments` quads whose
// rings of quads take smoothing groups 1 and 2 in turn: a hard edge between
// every two rings. No texture seam: u and v are 0 everywhere.
std::string BandedSphereJson(int rings, int segments) {
  nlohmann::json vertices = nlohmann::json::array(), triangles = nlohmann::json::array();
  const double pi = std::acos(-1.0);
  auto vertex = [&](int r, int s) {
    if (r == 0) return 0;
    if (r == rings) return 1 + (rings - 1) * segments;
    return 1 + (r - 1) * segments + s % segments;
  };
  for (int r = 0; r <= rings; ++r) {
    for (int s = 0; s < (r == 0 || r == rings ? 1 : segments); ++s) {
      const double polar = pi * r / rings, around = 2 * pi * s / segments;
      const double x = std::sin(polar) * std::sin(around), y = std::cos(polar),
                   z = std::sin(polar) * std::cos(around);
      vertices.push_back({{"position", {x, y, z}}, {"normal", {x, y, z}}, {"uv", {0, 0}}});
    }
  }
  for (int r = 0; r < rings; ++r) {
    const int group = 1 + r % 2;
    for (int s = 0; s < segments; ++s) {
      const int a = vertex(r, s), b = vertex(r + 1, s), c = vertex(r + 1, s + 1),
                d = vertex(r, s + 1);
      if (r != rings - 1) triangles.push_back({{"corners", {a, c, b}}, {"smoothingGroup", group}});
      if (r != 0) triangles.push_back({{"corners", {a, d, c}}, {"smoothingGroup", group}});
    }
  }
  return nlohmann::json{{"materials", {{{"name", "Steel"}}}},
                        {"meshes",
                         {{{"name", "Ball"},
                           {"materialIndex", 0},
                           {"vertices", vertices},
                           {"triangles", triangles}}}}}
      .dump();
}

TEST(BudgetCommand, ACountTheSeamsHoldSaysWhichSeamsAndHowManyVertices) {
  TempDir dir;
  WriteFile(dir.File("ball.json"), BandedSphereJson(24, 48));  // 2 * 48 * 23 = 2208 triangles
  const Outcome outcome =
      RunCommand({dir.File("ball.json"), "--max-triangles", "100", "--simplify-error", "0.2"}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::regex line(
      "ase-export: .*ball\\.json: warning: 100 triangles not reached within the error of 20% of "
      "the model's size \\(--simplify-error\\): 2208 triangles simplified to ([0-9]+), measured "
      "distance [0-9.e+-]+% of the model's size; the seams hold it: ([0-9]+) of the ([0-9]+) "
      "vertices left lie on them, ([0-9]+) on hard edges \\(smoothing-group borders\\), 0 on UV "
      "seams, 0 on material borders\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(outcome.err, match, line)) << outcome.err;
  // The vertices on hard edges, counted from the file: the positions used
  // by faces of more than one smoothing group.
  const std::string text = command_test::ReadAse(dir.File("ball.ase"));
  const auto objects = AseObjects(text);
  ASSERT_EQ(objects.size(), 1u);
  const std::vector<Point>& points = objects[0].second;
  std::map<Point, std::set<int>> groupsAt;
  std::istringstream lines(text);
  for (std::string faceLine; std::getline(lines, faceLine);) {
    int index, a, b, c, ab, bc, ca, group;
    if (std::sscanf(faceLine.c_str(),
                    " *MESH_FACE %d: A: %d B: %d C: %d AB: %d BC: %d CA: %d *MESH_SMOOTHING %d",
                    &index, &a, &b, &c, &ab, &bc, &ca, &group) != 8) {
      continue;
    }
    for (const int corner : {a, b, c})
      groupsAt[points.at(static_cast<size_t>(corner))].insert(group);
  }
  size_t onHardEdges = 0;
  for (const auto& [position, groups] : groupsAt) onHardEdges += groups.size() > 1;
  EXPECT_GT(onHardEdges, 50u);
  EXPECT_EQ(std::stoul(match[3]), groupsAt.size());
  EXPECT_EQ(std::stoul(match[2]), onHardEdges);
  EXPECT_EQ(match[4], match[2]);
  EXPECT_EQ(std::stoi(match[1]), FaceCount(text));
}

TEST(BudgetCommand, ACountNoSeamHoldsSaysTheErrorBoundStopsIt) {
  TempDir dir;
  // One material, one smoothing group, texture coordinates without a seam.
  WriteFile(dir.File("pit.json"), PittedSheetJson(40));
  const Outcome outcome = RunCommand(
      {dir.File("pit.json"), "--max-triangles", "20", "--simplify-error", "0.0005"}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::regex line(
      "ase-export: .*pit\\.json: warning: 20 triangles not reached within the error of 0.05% of "
      "the model's size \\(--simplify-error\\): 3200 triangles simplified to [0-9]+, measured "
      "distance [0-9.e+-]+% of the model's size; no vertex left lies on a seam: the error bound "
      "stops it\n");
  EXPECT_TRUE(std::regex_match(outcome.err, line)) << outcome.err;
}

}  // namespace
