// ase-export's options on the model and the run: --scale and --origin on a
// box, --max-triangles on a dense sphere, the textures stored in a GLB, -r
// over a tree of folders, --report, and a usage error for each bad value.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "support/TestSupport.h"

namespace {

using command_test::Outcome;
using command_test::RunCommand;
using testing_support::FileExists;
using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;
using Point = std::array<double, 3>;

// The positions of every *MESH_VERTEX line of an ASE file, in file order.
std::vector<Point> AseVertices(const std::string& text) {
  // A line counts when all four conversions succeed, which passes over lines that merely begin
  // alike, such as a *MESH_VERTEX_LIST. The index is read and dropped: a point's place in the
  // result is its place among the matching lines of the whole text, so with two objects in the
  // file the second one's points follow the first's.
  std::vector<Point> points;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    Point p;
    int index;
    if (std::sscanf(line.c_str(), " *MESH_VERTEX %d %lf %lf %lf", &index, &p[0], &p[1], &p[2]) ==
        4) {
      points.push_back(p);
    }
  }
  return points;
}

// The box around `points`: low x, y, z, then high x, y, z.
std::array<double, 6> Box(const std::vector<Point>& points) {
  // The box starts inside out, so the first point replaces both ends on every axis. With no points
  // it comes back inside out, as lows of 1e30 and highs of -1e30.
  std::array<double, 6> box = {1e30, 1e30, 1e30, -1e30, -1e30, -1e30};
  for (const Point& p : points) {
    for (size_t a = 0; a < 3; ++a) {
      box[a] = std::min(box[a], p[a]);
      box[a + 3] = std::max(box[a + 3], p[a]);
    }
  }
  return box;
}

// A model description of one box mesh "Crate" from `low` to `high`, in the
// description's (host) axes, y up.
std::string BoxJson(const Point& low, const Point& high) {
  nlohmann::json vertices = nlohmann::json::array();
  // The bits of the corner's number choose its place: bit 0 takes high x, bit 1 high y and bit 2
  // high z. Corner 5, binary 101, is thus at high x, low y, high z. The triangles below count on
  // this numbering.
  for (int corner = 0; corner < 8; ++corner) {
    vertices.push_back({{"position",
                         {corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1],
                          corner & 4 ? high[2] : low[2]}}});
  }
  // Two triangles for each of the six sides, in the order low z, high z, low y, high y, low x,
  // high x. With `low` below `high` on each axis, the corners run counter-clockwise seen from
  // outside, so all twelve face outwards; a reordered corner would turn its triangle inside out.
  const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                            {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  nlohmann::json triangles = nlohmann::json::array();
  for (const auto& f : faces) triangles.push_back({{"corners", {f[0], f[1], f[2]}}});
  return nlohmann::json{
      {"meshes", {{{"name", "Crate"}, {"vertices", vertices}, {"triangles", triangles}}}}}
      .dump();
}

TEST(ModelOptions, ScaleAndOriginPlaceTheBoxAndItsCollision) {
  // The box spans x 1..3, y 2..6, z 3..11 in the description; the file
  // writes (x, y, z) as (-x, z, y), so there it spans x -3..-1, y 3..11 and
  // z (up) 2..6.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // Low x, y, z, then high x, y, z, as Box returns them. The box is 2 by 8 by 4 here, so centred
    // it reaches half of that to either side of 0. Standing on its bottom it is still centred in x
    // and y, while z runs from 0 to 4; halved, the size is 1 by 4 by 2 and z ends at 2.
    std::array<double, 6> box;  // in the file's axes
  } cases[] = {
      {"as it is", {}, {-3, 3, 2, -1, 11, 6}},
      {"doubled", {"--scale", "2"}, {-6, 6, 4, -2, 22, 12}},
      {"kept", {"--origin", "keep"}, {-3, 3, 2, -1, 11, 6}},
      {"centred", {"--origin", "center"}, {-1, -4, -2, 1, 4, 2}},
      {"on its bottom", {"--origin", "bottom"}, {-1, -4, 0, 1, 4, 4}},
      // Scaled first, then stood on its bottom.
      {"halved on its bottom", {"--origin", "bottom", "--scale", "0.5"}, {-0.5, -2, 0, 0.5, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder of its own for each case, so that a crate.ase left by the case before cannot stand
    // in for one that was not written.
    TempDir dir;
    WriteFile(dir.File("crate.json"), BoxJson({1, 2, 3}, {3, 6, 11}));
    std::vector<std::string> args = {dir.File("crate.json"), "--collision", "box"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = RunCommand(args, dir);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const std::string text = ReadFileOrEmpty(dir.File("crate.ase"));
    const std::vector<Point> points = AseVertices(text);
    ASSERT_EQ(points.size(), 16u);  // the box, then its collision box
    // The split relies on file order: eight corners of the rendered box come first, eight of the
    // collision box after. Comparing the boxes around them leaves the order of the corners within
    // each object free.
    const std::vector<Point> render(points.begin(), points.begin() + 8);
    const std::vector<Point> collision(points.begin() + 8, points.end());
    for (size_t a = 0; a < 6; ++a) {
      EXPECT_DOUBLE_EQ(Box(render)[a], c.box[a]) << a;
      EXPECT_DOUBLE_EQ(Box(collision)[a], c.box[a]) << "the collision follows, " << a;
    }
  }
}

TEST(ModelOptions, APlacementBeyondSinglePrecisionFailsTheFile) {
  TempDir dir;
  WriteFile(dir.File("crate.json"), BoxJson({1, 2, 3}, {3, 6, 11}));
  // The scale itself fits a single-precision number, whose largest value is about 3.4e38, but the
  // box's far corner does not once scaled: z = 11 becomes 1.1e39. The check therefore has to look
  // at the scaled positions and not at the option alone.
  const Outcome outcome = RunCommand({dir.File("crate.json"), "--scale", "1e38"}, dir);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "ase-export: " + dir.File("crate.json") +
                             ": a position would be too large for a single-precision number once "
                             "scaled and moved\n");
  // The refusal must leave no output behind, not even an empty or partial one.
  EXPECT_FALSE(FileExists(dir.File("crate.ase")));
}

TEST(ModelOptions, AScaleUnderWhichEveryPositionIsWrittenTheSameFailsTheFile) {
  TempDir dir;
  WriteFile(dir.File("crate.json"), BoxJson({1, 2, 3}, {3, 6, 11}));
  // The box becomes 0.000000008 across, at 0.000000003 from 0 at most.
  const Outcome outcome = RunCommand({dir.File("crate.json"), "--scale", "1e-9"}, dir);
  // Status 1, not 2: the scale is a valid value and is too small only for this model, so it is the
  // file that fails, not the command line.
  EXPECT_EQ(outcome.status, 1);
  // The size named is the longest side, z from 3 to 11: 8 times 1e-9 is 8e-09. The scale is
  // printed from its parsed value, hence 1e-09 where the command line says 1e-9.
  EXPECT_EQ(outcome.err, "ase-export: " + dir.File("crate.json") +
                             ": --scale 1e-09 makes the model 8e-09 across: six decimals write "
                             "every position of it as the same one\n");
  EXPECT_FALSE(FileExists(dir.File("crate.ase")));
}

TEST(ModelOptions, AScaleThatCollapsesTrianglesIsOneWarning) {
  TempDir dir;
  // A right triangle of sides 1 beside one of sides 0.01, which --scale
  // 1e-5 makes 0.0000001: its corners are written as one.
  WriteFile(dir.File("part.json"),
            R"({"meshes": [{"name": "Part", "vertices": [)"
            R"({"position": [0, 0, 0]}, {"position": [1, 0, 0]}, {"position": [0, 1, 0]},)"
            R"({"position": [2, 0, 0]}, {"position": [2.01, 0, 0]}, {"position": [2, 0.01, 0]}],)"
            R"("triangles": [{"corners": [0, 1, 2]}, {"corners": [3, 4, 5]}]}]})");
  const Outcome outcome = RunCommand({dir.File("part.json"), "--scale", "1e-5"}, dir);
  // The larger triangle survives, its sides of 0.00001 still showing in six decimals, so the file
  // is written and the loss is a warning instead of a failure.
  EXPECT_EQ(outcome.status, 0);
  // The model runs from x = 0 to 2.01, which gives 2.01e-05 across, and its smallest edge is 0.01
  // times 1e-5, or 1e-07. The whole of stderr is compared, so a second warning would fail the
  // test.
  EXPECT_EQ(outcome.err, "ase-export: " + dir.File("part.json") +
                             ": warning: --scale 1e-05 makes the model 2.01e-05 across, its "
                             "smallest edge 1e-07: six decimals write corners of 1 of its 2 "
                             "triangles as one\n");
  EXPECT_TRUE(FileExists(dir.File("part.ase")));
}

// A model description of a unit sphere of `rings` x `segments` quads in two
// meshes of two materials, north and south of the equator (y = 0), with
// texture coordinates running once around: a seam where u goes from 1 back
// to 0, in the plane x = 0 at z > 0. One vertex at each pole, at u = 0.5.
std::string SphereJson(int rings, int segments) {
  const double pi = std::acos(-1.0);
  nlohmann::json meshes = nlohmann::json::array();
  for (int half = 0; half < 2; ++half) {
    // Made anew for each half: within a mesh the triangles share their vertices, while the ring on
    // the equator is made once in North and once in South. Those pairs at equal positions are the
    // material border that the simplification has to keep closed.
    std::map<std::pair<int, int>, int> made;
    nlohmann::json vertices = nlohmann::json::array();
    // Gives the index of the vertex at ring `r`, counted from the north pole, and step `s` around,
    // making it on first use. Steps 0 and `segments` are different keys at the same position, with
    // u = 0 and u = 1: that pair is the seam.
    auto vertex = [&](int r, int s) {
      // Every step around a pole becomes the middle one, so the pole is a single vertex at u = 0.5
      // and does not count as part of the seam.
      if (r == 0 || r == rings) s = segments / 2;
      const auto found = made.find({r, s});
      if (found != made.end()) return found->second;
      const double polar = pi * r / rings, around = 2 * pi * s / segments;
      // Sines and cosines of multiples of pi come out slightly off 0, so the equator's y and the
      // seam's x are set to exactly 0 here. The tests can then tell with a plain comparison
      // whether a vertex has left either line. `rings` has to be even, or no ring lies on the
      // equator.
      const bool equator = 2 * r == rings, seam = s % segments == 0;
      const double ring = equator ? 1.0 : std::sin(polar);
      const double x = seam ? 0.0 : ring * std::sin(around);
      const double y = equator ? 0.0 : std::cos(polar);
      const double z = seam ? ring : ring * std::cos(around);
      vertices.push_back(
          {{"position", {x, y, z}},
           {"normal", {x, y, z}},
           {"uv", {static_cast<double>(s) / segments, static_cast<double>(r) / rings}}});
      // The vertex has already been added, so its index is the size less one.
      return made[{r, s}] = static_cast<int>(vertices.size() - 1);
    };
    nlohmann::json triangles = nlohmann::json::array();
    // With 48 rings, North takes rows 0 to 23 and South 24 to 47. Both ask for the vertices of
    // ring 24, each from its own map.
    for (int r = half * rings / 2; r < (half + 1) * rings / 2; ++r) {
      for (int s = 0; s < segments; ++s) {
        // The corners of one quad: `a` and `d` on the upper ring, `b` and `c` on the one below,
        // with `c` and `d` one step further around. At the last step these have s = `segments`,
        // the u = 1 side of the seam, and not the vertices at s = 0.
        const int a = vertex(r, s), b = vertex(r + 1, s), c = vertex(r + 1, s + 1),
                  d = vertex(r, s + 1);
        // A quad at a pole is only one triangle. In the last row `b` and `c` are the same pole
        // vertex, and in the first `a` and `d` are, so the triangle that would use both is left
        // out. This makes the total 2 * segments * (rings - 1).
        if (r != rings - 1) triangles.push_back({{"corners", {a, c, b}}, {"smoothingGroup", 1}});
        if (r != 0) triangles.push_back({{"corners", {a, d, c}}, {"smoothingGroup", 1}});
      }
    }
    // The material index is the half's number, so North is Ice (0) and South is Rock (1), in the
    // order of the list below.
    meshes.push_back({{"name", half == 0 ? "North" : "South"},
                      {"materialIndex", half},
                      {"vertices", vertices},
                      {"triangles", triangles}});
  }
  return nlohmann::json{{"materials", {{{"name", "Ice"}}, {{"name", "Rock"}}}}, {"meshes", meshes}}
      .dump();
}

// The faces of an ASE file's merged object: corner indices and material.
struct AseFace {
  // Indices into the vertex list of the face's own object. They can be used directly on the result
  // of AseVertices when the file holds a single object, as the sphere's does without a collision.
  int corners[3];
  int material;
};

std::vector<AseFace> AseFaces(const std::string& text) {
  // All nine numbers must be read for a line to count, so a face without its smoothing group or
  // material is not returned, and the comparison of counts in the test then fails. The face's own
  // number, the edge flags and the group are dropped.
  std::vector<AseFace> faces;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    AseFace f;
    int index, ab, bc, ca, group;
    if (std::sscanf(line.c_str(),
                    " *MESH_FACE %d: A: %d B: %d C: %d AB: %d BC: %d CA: %d *MESH_SMOOTHING %d "
                    "*MESH_MTLID %d",
                    &index, &f.corners[0], &f.corners[1], &f.corners[2], &ab, &bc, &ca, &group,
                    &f.material) == 9) {
      faces.push_back(f);
    }
  }
  return faces;
}

TEST(ModelOptions, MaxTrianglesReducesTheSphereAndKeepsItsBorderAndSeam) {
  TempDir dir;
  WriteFile(dir.File("ball.json"), SphereJson(48, 96));  // 2 * 96 * 47 = 9024 triangles
  const Outcome outcome = RunCommand({dir.File("ball.json"), "--max-triangles", "1500"}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string prefix =
      "ase-export: " + dir.File("ball.json") + ": 9024 triangles simplified to ";
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // text begins with the prefix. The test ends here if it does not, because the number is read
  // from right behind it.
  ASSERT_EQ(outcome.err.rfind(prefix, 0), 0u) << outcome.err;
  const int after = std::stoi(outcome.err.substr(prefix.size()));
  EXPECT_LE(after, 1500);
  // A lower bound as well, so that a simplification that throws away far more than was asked fails
  // too.
  EXPECT_GT(after, 500);
  EXPECT_NE(outcome.err.find(" of the model's size\n"), std::string::npos) << outcome.err;

  const std::string text = ReadFileOrEmpty(dir.File("ball.ase"));
  const std::vector<Point> points = AseVertices(text);
  const std::vector<AseFace> faces = AseFaces(text);
  // The count told to the user has to be the count of faces in the file.
  ASSERT_EQ(static_cast<int>(faces.size()), after);
  // Where the materials meet, every position is on the equator (the file's
  // z, its up axis, is 0).
  std::map<Point, std::set<int>> materialsAt;
  // The key is the position, not the index: the two meshes have vertices of their own on the
  // equator, and only by position do North's and South's fall together. A position used by faces
  // of both materials is then a point of the border. A corner index outside the vertex list throws
  // and fails the test.
  for (const AseFace& f : faces) {
    for (const int corner : f.corners)
      materialsAt[points.at(static_cast<size_t>(corner))].insert(f.material);
  }
  size_t border = 0;
  for (const auto& [point, materials] : materialsAt) {
    if (materials.size() < 2) continue;
    ++border;
    EXPECT_EQ(point[2], 0.0) << "the material border moved";
  }
  // Without a minimum the loop above would also pass if the halves had come apart and no position
  // were shared by both materials.
  EXPECT_GE(border, 8u);
  // The seam: texture coordinates u = 0 and u = 1 still both there, at
  // positions on its meridian (x = 0 in the file too).
  std::istringstream lines(text);
  // Counts the texture vertices at u = 0 and at u = 1. The poles have u = 0.5 and fall in neither
  // count.
  int seamStarts = 0, seamEnds = 0;
  for (std::string line; std::getline(lines, line);) {
    int index;
    double u, v, w;
    // The number of a texture vertex is used below to look up a position, which holds as long as
    // the file numbers its texture vertices and its vertices alike.
    if (std::sscanf(line.c_str(), " *MESH_TVERT %d %lf %lf %lf", &index, &u, &v, &w) != 4) continue;
    if (u != 0.0 && u != 1.0) continue;
    (u == 0.0 ? seamStarts : seamEnds) += 1;
    EXPECT_EQ(points.at(static_cast<size_t>(index))[0], 0.0) << "a seam vertex left the seam";
  }
  EXPECT_GT(seamStarts, 2);
  // Each place on the seam needs its vertex on both sides. One side losing a vertex that the other
  // keeps would leave the counts unequal.
  EXPECT_EQ(seamStarts, seamEnds);
}

TEST(ModelOptions, ACountNotReachedWithinTheErrorIsAWarning) {
  TempDir dir;
  WriteFile(dir.File("ball.json"), SphereJson(24, 48));  // 2 * 48 * 23 = 2208 triangles
  // The error is a fraction of the model's size, and the message shows it as a percentage: 0.0005
  // is 0.05%. It is small enough to stop the simplification long before 10 triangles.
  const Outcome outcome = RunCommand(
      {dir.File("ball.json"), "--max-triangles", "10", "--simplify-error", "0.0005"}, dir);
  // Missing the count is not a failure: the file is still written, with the triangles that the
  // allowed error left.
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string prefix = "ase-export: " + dir.File("ball.json") +
                             ": warning: 10 triangles not reached within the error of 0.05% of the "
                             "model's size (--simplify-error): 2208 triangles simplified to ";
  EXPECT_EQ(outcome.err.rfind(prefix, 0), 0u) << outcome.err;
  // One line in all, so the warning takes the place of the usual line about the simplification
  // instead of being added to it.
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1);
  EXPECT_TRUE(FileExists(dir.File("ball.ase")));

  // Within the budget already: said so, nothing changed.
  const Outcome within = RunCommand({dir.File("ball.json"), "--max-triangles", "5000"}, dir);
  // The count is reported without the word "warning", since nothing that was asked for is missing.
  EXPECT_EQ(within.err, "ase-export: " + dir.File("ball.json") +
                            ": 2208 triangles, within 5000: not simplified\n");
}

// A 1 x 1 PNG file, as an image program writes it.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0d, 0x0a, 0x2d, 0xb4, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A GLB file: one triangle in material `material`, whose base colour texture
// is `image`, stored in the file's binary chunk with the MIME type `mimeType`.
std::string GlbWithImage(const std::string& material, const std::string& image,
                         const std::string& mimeType) {
  std::string bin;
  // Three corners with three coordinates make 36 bytes, and the three pairs of texture coordinates
  // below 24. These are the lengths and offsets written out in the buffer views, so a change to
  // either array has to be made there too. The floats are copied as they lie in memory, which
  // matches the format's little-endian order on a little-endian machine.
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const float uvs[6] = {0, 0, 1, 0, 0, 1};
  bin.append(reinterpret_cast<const char*>(positions), sizeof positions);
  bin.append(reinterpret_cast<const char*>(uvs), sizeof uvs);
  // 60 with the arrays above, a multiple of 4 already, so no padding is needed before the image.
  const size_t imageAt = bin.size();
  // The zeros added after the image bring the chunk to a multiple of 4 bytes, as a GLB file
  // requires. The image's buffer view keeps the unpadded length, so the padding is not part of the
  // texture, and the tests can compare the written file with the image byte for byte.
  bin.append(image);
  while (bin.size() % 4 != 0) bin += '\0';
  // In these nested braces a list of key and value pairs becomes an object, and one more pair of
  // braces around it an array holding that object. The primitive names no indices, so the three
  // vertices in order are the triangle.
  const nlohmann::json gltf = {
      {"asset", {{"version", "2.0"}}},
      {"buffers", {{{"byteLength", bin.size()}}}},
      {"bufferViews",
       {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
        {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 24}},
        {{"buffer", 0}, {"byteOffset", imageAt}, {"byteLength", image.size()}}}},
      {"accessors",
       {{{"bufferView", 0},
         {"componentType", 5126},
         {"count", 3},
         {"type", "VEC3"},
         {"min", {0, 0, 0}},
         {"max", {1, 1, 0}}},
        {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC2"}}}},
      {"images", {{{"bufferView", 2}, {"mimeType", mimeType}}}},
      {"textures", {{{"source", 0}}}},
      {"materials",
       {{{"name", material}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}}},
      {"meshes",
       {{{"name", "Tri"},
         {"primitives",
          {{{"attributes", {{"POSITION", 0}, {"TEXCOORD_0", 1}}}, {"material", 0}}}}}}},
      {"nodes", {{{"name", "Tri"}, {"mesh", 0}}}},
      {"scenes", {{{"nodes", {0}}}}},
      {"scene", 0}};
  // The JSON chunk is padded to a multiple of 4 as well, but with spaces, which leave it valid
  // JSON.
  std::string json = gltf.dump();
  while (json.size() % 4 != 0) json += ' ';
  // Four bytes, lowest first, whatever the machine's own order: 300 becomes 2c 01 00 00.
  auto u32 = [](size_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
  };
  // The total length counts the 12 bytes of the file header and 8 bytes in front of each chunk,
  // for its length and type. The type of the binary chunk ends in a NUL, so it is built with an
  // explicit length; as a plain literal it would be one byte short.
  return "glTF" + u32(2) + u32(12 + 8 + json.size() + 8 + bin.size()) + u32(json.size()) + "JSON" +
         json + u32(bin.size()) + std::string("BIN\0", 4) + bin;
}

// A GLB file as GlbWithImage, whose texture is the PNG above.
std::string GlbWithPng(const std::string& material) {
  return GlbWithImage(material, std::string(reinterpret_cast<const char*>(kPng), sizeof kPng),
                      "image/png");
}

std::string BitmapOf(const std::string& ase) {
  // Finds the first bitmap only, and gives an empty text where there is none, which then fails a
  // comparison with an expected name. The 9 is the length of the text searched for, its opening
  // quote included.
  const size_t at = ase.find("*BITMAP \"");
  if (at == std::string::npos) return "";
  const size_t start = at + 9;
  return ase.substr(start, ase.find('"', start) - start);
}

TEST(ModelOptions, AnEmbeddedPngIsWrittenAsStoredAndNamedInTheFile) {
  const std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
  TempDir dir;
  // The slash in the material's name would make a folder of its first half, so the texture's name
  // has an underscore there.
  WriteFile(dir.File("prop.glb"), GlbWithPng("Painted/Wood"));
  Outcome outcome = RunCommand({dir.File("prop.glb")}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFileOrEmpty(dir.File("Painted_Wood.png")), png);
  EXPECT_EQ(BitmapOf(ReadFileOrEmpty(dir.File("prop.ase"))), "Painted_Wood.png");

  // Again: the same file, named the same.
  outcome = RunCommand({dir.File("prop.glb")}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // Still three entries: a texture already there with the same bytes is used again, so repeated
  // runs do not pile up numbered copies.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Painted_Wood.png", "prop.ase", "prop.glb"}));

  // A file of that name with other bytes is kept; the texture takes the next name.
  WriteFile(dir.File("Painted_Wood.png"), "someone's own picture");
  outcome = RunCommand({dir.File("prop.glb")}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(ReadFileOrEmpty(dir.File("Painted_Wood.png")), "someone's own picture");
  EXPECT_EQ(ReadFileOrEmpty(dir.File("Painted_Wood-2.png")), png);
  EXPECT_EQ(BitmapOf(ReadFileOrEmpty(dir.File("prop.ase"))), "Painted_Wood-2.png");

  // Into --textures DIR, named there by its whole path.
  TempDir textures;
  outcome = RunCommand({dir.File("prop.glb"), "--textures", textures.path()}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(ReadFileOrEmpty(textures.File("Painted_Wood.png")), png);
  // The file names the texture by its resolved path, so the expected one is resolved too. The
  // temporary folder may itself be reached through a link.
  char resolved[PATH_MAX];
  ASSERT_NE(realpath(textures.path().c_str(), resolved), nullptr);
  EXPECT_EQ(BitmapOf(ReadFileOrEmpty(dir.File("prop.ase"))),
            std::string(resolved) + "/Painted_Wood.png");
}

// An output that is no file has no folder beside it: its textures go
// where --textures says, which it then needs, and nowhere else.
TEST(ModelOptions, TexturesOfAnOutputThatIsNoFileNeedTexturesDir) {
  const std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
  TempDir dir;
  TempDir scratch;
  WriteFile(dir.File("prop.glb"), GlbWithPng("Brass"));
  // Both ways to write to standard output are tried, the dash and the device by its path; the
  // device is left out under Windows.
  std::vector<std::string> outputs = {"-"};
  if (!command_test::UnderWindows()) outputs.push_back("/dev/stdout");
  for (const std::string& output : outputs) {
    char folder[PATH_MAX];
    ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
    // The working folder is listed before the run, so that a texture dropped there for want of a
    // better place is noticed afterwards.
    const std::vector<std::string> here = testing_support::DirectoryEntries(folder);
    Outcome outcome = RunCommand({dir.File("prop.glb"), "-o", output}, scratch);
    EXPECT_EQ(outcome.status, 2) << output;
    EXPECT_EQ(outcome.err, "ase-export: " + output + " is not a file, so the textures stored in " +
                               dir.File("prop.glb") +
                               " have no folder beside it: add --textures DIR\n"
                               "Try 'ase-export --help' for more information.\n");
    // Nothing was sent to standard output either: the command line is refused before any part of
    // the model is written.
    EXPECT_EQ(outcome.out, "") << output;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"prop.glb"}) << output;
    EXPECT_EQ(testing_support::DirectoryEntries(folder), here) << output;
    // The folder of /dev/stdout is /dev, where a texture placed beside the output would land.
    EXPECT_FALSE(FileExists("/dev/Brass.png"));

    TempDir textures;
    outcome =
        RunCommand({dir.File("prop.glb"), "-o", output, "--textures", textures.path()}, scratch);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadFileOrEmpty(textures.File("Brass.png")), png) << output;
    EXPECT_NE(BitmapOf(outcome.out).find("Brass.png"), std::string::npos) << outcome.out;
  }
}

TEST(ModelOptions, TexturesOfSeveralFilesNeverLandOnEachOtherOrOnAnInput) {
  TempDir dir;
  const std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
  // Two files whose materials share a name, their images of other bytes.
  WriteFile(dir.File("a.glb"), GlbWithPng("Wood"));
  std::string other = GlbWithPng("Wood");
  // The image starts at byte 60 of the binary chunk and is 67 bytes long, so a single zero pads
  // the chunk to 128. The third byte from the end of the file is therefore the second from the end
  // of the PNG, the same byte that is changed in `second` below. The length stays the same, so
  // only a comparison of the bytes tells the two images apart.
  other[other.size() - 3] ^= 1;  // in the PNG's last checksum
  WriteFile(dir.File("b.glb"), other);
  TempDir textures;
  const Outcome outcome = RunCommand(
      {dir.File("a.glb"), dir.File("b.glb"), "--textures", textures.path(), "-j", "2"}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // With two jobs at once, either file may be the first to take Wood.png, so the names are fixed
  // but not which image has which. The comparison as sets allows for both orders.
  EXPECT_EQ(textures.Entries(), (std::vector<std::string>{"Wood-2.png", "Wood.png"}));
  std::string second = png;
  second[second.size() - 2] ^= 1;
  // Whichever came first.
  EXPECT_EQ((std::set<std::string>{ReadFileOrEmpty(textures.File("Wood.png")),
                                   ReadFileOrEmpty(textures.File("Wood-2.png"))}),
            (std::set<std::string>{png, second}));
  // Each ASE file has to name a texture of its own, in whichever order the names were given out.
  EXPECT_NE(BitmapOf(ReadFileOrEmpty(dir.File("a.ase"))),
            BitmapOf(ReadFileOrEmpty(dir.File("b.ase"))));
}

TEST(ModelOptions, ATextureNamedLikeAWindowsDeviceGetsANameBothSystemsOpen) {
  const std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
  struct Case {
    const char* material;
    // The underscore goes right behind the device's name, before the first dot or space: "nul.txt"
    // gives "nul_.txt.png". Added at the end it would not help, because Windows looks at the part
    // before the first dot. Upper and lower case are matched alike and kept as written.
    const char* texture;
  } cases[] = {
      {"nul.txt", "nul_.txt.png"},         {"con.x", "con_.x.png"},       {"CONIN$", "CONIN$_.png"},
      {"CONOUT$", "CONOUT$_.png"},         {"Lpt9.a.b", "Lpt9_.a.b.png"}, {"aux .x", "aux_ .x.png"},
      {"COM\xc2\xb9", "COM\xc2\xb9_.png"}, {"lpt0", "lpt0_.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    TempDir dir;
    WriteFile(dir.File("prop.glb"), GlbWithPng(c.material));
    const Outcome outcome = RunCommand({dir.File("prop.glb")}, dir);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(ReadFileOrEmpty(dir.File(c.texture)), png);
    EXPECT_EQ(BitmapOf(ReadFileOrEmpty(dir.File("prop.ase"))), c.texture);
    // The model, its ASE file and one texture, and nothing under a second name.
    EXPECT_EQ(dir.Entries().size(), 3u);
  }
}

TEST(ModelOptions, AStoredTexturesExtensionComesFromItsBytesNotItsMimeType) {
  // The length is needed for the NULs inside. The bytes begin with the GIF signature, while
  // `unknown` begins with none that is recognised and so gets the extension .bin.
  const std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
  const std::string unknown = "QOIF raw bytes";
  const std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
  struct Case {
    // These types name model formats. An extension taken from them would call the texture
    // Brass.glb, the input's kind of file, or Brass.ase, the output's.
    const char* mimeType;
    std::string image;
    const char* texture;
  } cases[] = {
      {"image/glb", gif, "Brass.gif"},
      {"image/ase", unknown, "Brass.bin"},
      {"image/obj", png, "Brass.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mimeType);
    TempDir dir;
    WriteFile(dir.File("prop.glb"), GlbWithImage("Brass", c.image, c.mimeType));
    const Outcome outcome = RunCommand({dir.File("prop.glb")}, dir);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadFileOrEmpty(dir.File(c.texture)), c.image);
    EXPECT_EQ(BitmapOf(ReadFileOrEmpty(dir.File("prop.ase"))), c.texture);
    EXPECT_EQ(dir.Entries().size(), 3u);
  }
}

TEST(ModelOptions, AFileWhoseAseFileFailsLeavesNoTextureItMade) {
  const std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
  TempDir dir;
  WriteFile(dir.File("prop.glb"), GlbWithPng("Wood"));
  std::string other = GlbWithPng("Wood");
  other[other.size() - 3] ^= 1;  // in the PNG's last checksum
  WriteFile(dir.File("other.glb"), other);
  // Targets that are folders: each file fails once its textures are written.
  const std::string out = dir.File("out");
  // The parent comes first, as mkdir makes one level at a time. A folder standing where prop.ase
  // or other.ase should go keeps that file from taking its place.
  for (const std::string& folder : {out, out + "/prop.ase", out + "/other.ase"}) {
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  }
  TempDir textures;
  std::vector<std::string> args{dir.File("prop.glb"), dir.File("other.glb"), "-o", out,
                                "--textures",         textures.path()};
  if (command_test::DrawsPreviews()) args.insert(args.end(), {"--preview", out});
  Outcome outcome = RunCommand(args, dir);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("ase-export: 0 files written, 2 failed\n"), std::string::npos)
      << outcome.err;
  EXPECT_EQ(textures.Entries(), std::vector<std::string>{});
  // Only the two folders made above: no ASE file, no picture and no temporary file is left among
  // them.
  EXPECT_EQ(testing_support::DirectoryEntries(out),
            (std::vector<std::string>{"other.ase", "prop.ase"}));

  // A texture of these very bytes, kept from an earlier run, stays; a file
  // of its name with other bytes too.
  WriteFile(textures.File("Wood.png"), png);
  WriteFile(textures.File("Wood-2.png"), "someone's own picture");
  // The image in prop.glb is already there as Wood.png, so the run must not count that file as one
  // it made. For other.glb both names are taken by other bytes, and any further name it gets has
  // to be gone again once its ASE file fails.
  outcome = RunCommand(
      {dir.File("prop.glb"), dir.File("other.glb"), "-o", out, "--textures", textures.path()}, dir);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(textures.Entries(), (std::vector<std::string>{"Wood-2.png", "Wood.png"}));
  EXPECT_EQ(ReadFileOrEmpty(textures.File("Wood.png")), png);
  EXPECT_EQ(ReadFileOrEmpty(textures.File("Wood-2.png")), "someone's own picture");
}

TEST(ModelOptions, AFullDiskForTheAseFileLeavesNoTextureNorPicture) {
  if (command_test::UnderWindows()) GTEST_SKIP() << "/dev/full is a POSIX device";
  TempDir dir;
  WriteFile(dir.File("prop.glb"), GlbWithPng("Wood"));
  TempDir textures;
  // The device can be opened, but writing to it fails for lack of space, so the failure comes from
  // writing the ASE file and not from finding its target.
  std::vector<std::string> args{dir.File("prop.glb"), "-o", "/dev/full", "--textures",
                                textures.path()};
  if (command_test::DrawsPreviews()) args.insert(args.end(), {"--preview", dir.File("prop.png")});
  const Outcome outcome = RunCommand(args, dir);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "ase-export: /dev/full: the file could not be written (No space left on device)\n");
  EXPECT_EQ(textures.Entries(), std::vector<std::string>{});
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"prop.glb"});
}

// A stop that comes after a file's textures are written but before its ASE
// file takes its place leaves none of them. The target is a FIFO that
// nobody reads, so the ASE file waits there for as long as the test likes.
TEST(ModelOptions, AStopBeforeTheAseFileIsInPlaceLeavesNoTextureItMade) {
  if (command_test::UnderWindows()) GTEST_SKIP() << "a FIFO is a POSIX file";
  TempDir dir;
  WriteFile(dir.File("prop.glb"), GlbWithPng("Wood"));
  ASSERT_EQ(mkfifo(dir.File("prop.ase").c_str(), 0644), 0);
  TempDir textures;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // Started without waiting for it to end, so that the test can watch the folder and send the
    // signal while the command is held at the FIFO.
    const pid_t pid = command_test::StartCommand(
        {dir.File("prop.glb"), "-o", dir.File("prop.ase"), "--textures", textures.path()});
    ASSERT_GT(pid, 0);
    bool written = false;
    // Polls about once a millisecond, for a minute or somewhat more, until the texture appears. A
    // signal sent earlier could stop the command before it had made anything to clean up, and the
    // test would prove nothing.
    for (int waited = 0; waited < 60000 && !written; ++waited) {
      written = FileExists(textures.File("Wood.png"));
      if (!written) usleep(1000);
    }
    ASSERT_TRUE(written);
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The command has to end by the signal itself, not with an exit status of its own, so that
    // whoever started it can see that it was stopped.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    // The next signal's turn depends on this too: a texture left here would end its wait at once.
    EXPECT_EQ(textures.Entries(), std::vector<std::string>{});
  }
}

TEST(ModelOptions, ALinkNamedLikeATextureIsNeverReplaced) {
  const std::string png(reinterpret_cast<const char*>(kPng), sizeof kPng);
  TempDir dir;
  WriteFile(dir.File("prop.glb"), GlbWithPng("Brass"));
  // One pointing nowhere, one at a file of other bytes.
  ASSERT_EQ(symlink("nowhere.png", dir.File("Brass.png").c_str()), 0);
  WriteFile(dir.File("theirs.png"), "their picture");
  ASSERT_EQ(symlink("theirs.png", dir.File("Brass-2.png").c_str()), 0);
  const Outcome outcome = RunCommand({dir.File("prop.glb")}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // readlink does not end the text with a NUL. The array starts as zeros and its last byte is held
  // back from the call, so the target read is a proper string.
  char target[64] = "";
  ASSERT_GT(readlink(dir.File("Brass.png").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "nowhere.png");
  // Writing through the first link would have created the file it points to.
  EXPECT_FALSE(FileExists(dir.File("nowhere.png")));
  EXPECT_EQ(ReadFileOrEmpty(dir.File("theirs.png")), "their picture");
  // Both links count as taken names, the one that points nowhere as well, so the texture gets the
  // third name.
  EXPECT_EQ(ReadFileOrEmpty(dir.File("Brass-3.png")), png);
  EXPECT_EQ(BitmapOf(ReadFileOrEmpty(dir.File("prop.ase"))), "Brass-3.png");
}

TEST(ModelOptions, RecursiveMirrorsTheTreeAndSkipsHiddenFiles) {
  TempDir dir;
  const std::string root = dir.File("library");
  // The empty name stands for the root itself, and parents come before their children because
  // mkdir makes one level at a time.
  for (const char* folder : {"", "/props", "/props/small", "/walls", "/.trash"}) {
    ASSERT_EQ(mkdir((root + folder).c_str(), 0755), 0);
  }
  const std::string box = BoxJson({0, 0, 0}, {1, 1, 1});
  for (const char* file : {"/crate.json", "/props/small/cup.json", "/walls/brick.json",
                           "/walls/.draft.json", "/.trash/old.json"}) {
    WriteFile(root + file, box);
  }
  // A file that is no model is passed over in the search and not counted as a failure, which the
  // "0 failed" below relies on.
  WriteFile(root + "/props/readme.txt", "not a model");
  ASSERT_EQ(mkdir(dir.File("out").c_str(), 0755), 0);

  Outcome outcome = RunCommand({root}, dir);
  // Without -r a folder is a usage error, so nothing in it is converted.
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "ase-export: " + root +
                             " is a directory; add -r to convert the files in it\n"
                             "Try 'ase-export --help' for more information.\n");

  outcome = RunCommand({"-r", root, "-o", dir.File("out")}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "ase-export: 3 files written, 0 failed\n");
  // The hidden .trash has no counterpart in the output, and the listing of props below shows that
  // the readme was not carried over.
  EXPECT_EQ(testing_support::DirectoryEntries(dir.File("out")),
            (std::vector<std::string>{"crate.ase", "props", "walls"}));
  EXPECT_EQ(testing_support::DirectoryEntries(dir.File("out/props")),
            std::vector<std::string>{"small"});
  EXPECT_TRUE(FileExists(dir.File("out/props/small/cup.ase")));
  EXPECT_EQ(testing_support::DirectoryEntries(dir.File("out/walls")),
            std::vector<std::string>{"brick.ase"});

  // Without -o, each beside its input.
  outcome = RunCommand({"--recursive", root + "/walls"}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(FileExists(root + "/walls/brick.ase"));
  // The hidden draft is skipped as well when its own folder is the one named on the command line.
  EXPECT_FALSE(FileExists(root + "/walls/.draft.ase"));
}

// Links to folders are not followed, on any platform: not to a folder
// elsewhere, nor up to the folder above (which would loop), nor to the
// root of the file system (which would never end). A link to a file is
// taken.
TEST(ModelOptions, RecursiveFollowsNoLinkToAFolder) {
  TempDir dir;
  const std::string root = dir.File("library"), elsewhere = dir.File("elsewhere");
  for (const std::string& folder : {root, root + "/walls", elsewhere}) {
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  }
  const std::string box = BoxJson({0, 0, 0}, {1, 1, 1});
  for (const std::string& file :
       {root + "/crate.json", root + "/walls/brick.json", elsewhere + "/far.json"}) {
    WriteFile(file, box);
  }
  // A link's relative target is read from the folder the link is in: this one leads out of the
  // library to the folder beside it, and `up` below leads from walls back to the library.
  ASSERT_EQ(symlink("../elsewhere", (root + "/elsewhere").c_str()), 0);
  ASSERT_EQ(symlink("..", (root + "/walls/up").c_str()), 0);
  ASSERT_EQ(symlink("/", (root + "/top").c_str()), 0);
  // Read from walls, this path goes through the linked folder made above to reach far.json. The
  // file is taken by way of this link, while the folder link in the middle is not searched on its
  // own.
  ASSERT_EQ(symlink("../elsewhere/far.json", (root + "/walls/far.json").c_str()), 0);
  ASSERT_EQ(mkdir(dir.File("out").c_str(), 0755), 0);

  const Outcome outcome = RunCommand({"-r", root, "-o", dir.File("out")}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // crate, brick and the linked far, once each. Following the link to the other folder would have
  // added a fourth file.
  EXPECT_EQ(outcome.err, "ase-export: 3 files written, 0 failed\n");
  EXPECT_EQ(testing_support::DirectoryEntries(dir.File("out")),
            (std::vector<std::string>{"crate.ase", "walls"}));
  EXPECT_EQ(testing_support::DirectoryEntries(dir.File("out/walls")),
            (std::vector<std::string>{"brick.ase", "far.ase"}));
}

TEST(ModelOptions, TheReportReadsAsJsonForAWrittenAndAFailedFile) {
  TempDir dir;
  WriteFile(dir.File("good.json"), BoxJson({0, 0, 0}, {1, 1, 1}));
  // Valid JSON without a mesh, so the file is read and then fails for what it holds.
  WriteFile(dir.File("bad.json"), "{\"meshes\": []}");
  ASSERT_EQ(mkdir(dir.File("out").c_str(), 0755), 0);
  const Outcome outcome =
      RunCommand({dir.File("good.json"), dir.File("bad.json"), "-o", dir.File("out"), "--report",
                  dir.File("run.json"), "--collision", "box"},
                 dir);
  // One failed file is enough for status 1, although the other was written; the report is written
  // all the same.
  EXPECT_EQ(outcome.status, 1);
  const nlohmann::json report = nlohmann::json::parse(ReadFileOrEmpty(dir.File("run.json")));
  EXPECT_EQ(report["version"], 1);
  EXPECT_EQ(report["written"], 1);
  EXPECT_EQ(report["failed"], 1);
  // The test ends here on any other count, as both entries are used below. They stand in the order
  // of the command line.
  ASSERT_EQ(report["files"].size(), 2u);
  const nlohmann::json& good = report["files"][0];
  EXPECT_EQ(good["input"], dir.File("good.json"));
  EXPECT_EQ(good["status"], "written");
  // A written file has no reason at all, unlike the preview and the simplification, which are
  // there as null when they were not asked for.
  EXPECT_FALSE(good.contains("reason"));
  EXPECT_EQ(good["outputs"]["ase"], dir.File("out/good.ase"));
  EXPECT_TRUE(good["outputs"]["preview"].is_null());
  EXPECT_EQ(good["outputs"]["textures"], nlohmann::json::array());
  EXPECT_EQ(good["warnings"], nlohmann::json::array());
  // The box alone gives the 8 vertices and 12 triangles; its collision box is counted as an object
  // and adds to neither.
  EXPECT_EQ(good["counts"], (nlohmann::json{{"meshes", 1},
                                            {"vertices", 8},
                                            {"triangles", 12},
                                            {"materials", 0},
                                            {"collisionObjects", 1}}));
  EXPECT_TRUE(good["simplification"].is_null());
  EXPECT_GE(good["seconds"].get<double>(), 0.0);
  const nlohmann::json& bad = report["files"][1];
  EXPECT_EQ(bad["status"], "failed");
  EXPECT_TRUE(bad["counts"].is_null());
  // In the same words as its line.
  const std::string line = "ase-export: " + dir.File("bad.json") + ": ";
  // The reason is what stands between this prefix and the end of the line, so the report and the
  // message cannot drift apart in wording unnoticed.
  const size_t at = outcome.err.find(line);
  ASSERT_NE(at, std::string::npos) << outcome.err;
  const size_t end = outcome.err.find('\n', at);
  EXPECT_EQ(bad["reason"], outcome.err.substr(at + line.size(), end - at - line.size()));

  // To standard output.
  const Outcome toOut = RunCommand({dir.File("good.json"), "--report", "-"}, dir);
  EXPECT_EQ(toOut.status, 0) << toOut.err;
  // Parsing takes the whole of standard output, so anything printed there besides the report would
  // make it fail.
  EXPECT_EQ(nlohmann::json::parse(toOut.out)["files"][0]["status"], "written");
}

TEST(ModelOptions, EachBadValueIsAUsageErrorThatNamesIt) {
  TempDir dir;
  WriteFile(dir.File("crate.json"), BoxJson({0, 0, 0}, {1, 1, 1}));
  const std::string input = dir.File("crate.json");
  struct Case {
    std::vector<std::string> args;
    // The message without the program's name in front and the hint line behind, which are the same
    // for all cases and added in the loop.
    std::string line;
  } cases[] = {
      {{"--scale", "0"}, "--scale takes a finite number above 0, not '0'"},
      {{"--scale", "-2"}, "--scale takes a finite number above 0, not '-2'"},
      {{"--scale", "nan"}, "--scale takes a finite number above 0, not 'nan'"},
      {{"--scale"}, "--scale needs a value"},
      {{"--origin", "top"}, "--origin takes keep, center or bottom, not 'top'"},
      {{"--max-triangles", "0"},
       "--max-triangles takes a whole number from 1 to 2147483647, not '0'"},
      {{"--max-triangles", "many"},
       "--max-triangles takes a whole number from 1 to 2147483647, not 'many'"},
      {{"--simplify-error", "0"},
       "--simplify-error takes a fraction of the model's size above 0 and at most 1, not '0'"},
      {{"--simplify-error", "5"},
       "--simplify-error takes a fraction of the model's size above 0 and at most 1, not '5'"},
      {{"--textures", dir.File("none")},
       "--textures must name an existing directory: " + dir.File("none")},
      {{"--textures"}, "--textures needs a path"},
      {{"--report"}, "--report needs a path"},
      {{"--report", "-", "-o", "-"}, "--report - and -o - would both write to standard output"},
      {{"--report", input}, "--report " + input + " would write " + input},
      {{"--report", dir.File("crate.ase")},
       "--report " + dir.File("crate.ase") + " would write the output of " + input},
  };
  for (const Case& c : cases) {
    // A good input comes first, so the options added after it are all that can be wrong. Where an
    // option stands last without a value, nothing follows that could be taken for one.
    std::vector<std::string> args = {input};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = RunCommand(args, dir);
    EXPECT_EQ(outcome.status, 2) << c.line;
    EXPECT_EQ(outcome.err,
              "ase-export: " + c.line + "\nTry 'ase-export --help' for more information.\n");
    // The command line is checked before any file is converted, so even a correct input leaves no
    // output.
    EXPECT_FALSE(FileExists(dir.File("crate.ase"))) << c.line;
  }
}

}  // namespace
