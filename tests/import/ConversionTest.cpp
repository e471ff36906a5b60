// 3D files into host models: names, materials, placement, texture
// coordinates, bones, smoothing groups, what is dropped and what fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "MemModel.h"
#include "SceneImport.h"
#include "support/TestSupport.h"

namespace {

using sceneimport::ImportNotes;
using testing_support::TempDir;
using testing_support::WriteFile;

// Lets unique_ptr release models through the host library. unique_ptr does not call it for a null
// pointer, so failed imports need no special case.
struct ModelDeleter {
  void operator()(msModel* model) const { msModel_Destroy(model); }
};
using Model = std::unique_ptr<msModel, ModelDeleter>;

// For files that are expected to convert. A failure is recorded but does not stop the test, and
// null comes back, so callers assert on the result before they use it.
Model Import(const std::string& path, ImportNotes& notes) {
  std::string error;
  Model model(sceneimport::ImportSceneFile(path, notes, error));
  EXPECT_NE(model, nullptr) << path << ": " << error;
  EXPECT_EQ(error, "");
  return model;
}

// Doubles, so that the arithmetic on the model's floats adds no error that matters beside the 1e-5
// allowed in Near.
struct Vec {
  double x, y, z;
};

Vec At(const float* p) { return Vec{p[0], p[1], p[2]}; }
Vec Minus(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }
// Right-handed: (1,0,0) x (0,1,0) gives (0,0,1). FaceNormal takes its sign from this.
Vec Cross(Vec a, Vec b) {
  return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A vector of length 0 gives NaN, which Near then reports as a mismatch, because NaN < 1e-5 is
// false.
Vec Unit(Vec a) {
  const double length = std::sqrt(Dot(a, a));
  return Vec{a.x / length, a.y / length, a.z / length};
}

::testing::AssertionResult Near(Vec actual, Vec expected) {
  const Vec d = Minus(actual, expected);
  // Compares the length of the difference, not each component, and the limit is absolute: it suits
  // the small coordinates of these fixtures.
  if (std::sqrt(Dot(d, d)) < 1e-5) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
         << ", " << expected.y << ", " << expected.z << ")";
}

// Neither index is checked, so callers first make sure that the triangle exists. `k` is 0 to 2.
const msVertex& CornerVertex(const msMesh& mesh, size_t triangle, int k) {
  return mesh.vertices[mesh.triangles[triangle].corners[k]];
}

// The geometric normal of a triangle, from its corners in their order.
Vec FaceNormal(const msMesh& mesh, size_t t) {
  // The sign depends on the corner order: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping
  // the last two gives (0,0,-1). That is how the tests below notice a face turned inside out.
  const Vec a = At(CornerVertex(mesh, t, 0).position);
  const Vec b = At(CornerVertex(mesh, t, 1).position);
  const Vec c = At(CornerVertex(mesh, t, 2).position);
  return Unit(Cross(Minus(b, a), Minus(c, a)));
}

TEST(Conversion, ObjWithMaterialLibrary) {
  TempDir dir;
  WriteFile(dir.File("shop.obj"), import_fixtures::kShopObj);
  WriteFile(dir.File("shop.mtl"), import_fixtures::kShopMtl);
  ImportNotes notes;
  const Model model = Import(dir.File("shop.obj"), notes);
  ASSERT_NE(model, nullptr);

  // One host mesh per material of an object, named after the object.
  ASSERT_EQ(model->meshes.size(), 3u);
  // The indices rely on the order of the import: the first object's two materials, then the second
  // object.
  const msMesh& steel = model->meshes[0];
  const msMesh& glass = model->meshes[1];
  const msMesh& crate = model->meshes[2];
  EXPECT_EQ(steel.name, "Hull");
  EXPECT_EQ(glass.name, "Hull");
  EXPECT_EQ(crate.name, "MCDBX_Crate");
  EXPECT_EQ(steel.triangles.size(), 2u);  // the quads, cut in two
  EXPECT_EQ(glass.triangles.size(), 2u);
  EXPECT_EQ(crate.triangles.size(), 1u);
  // The two triangles have 6 corners, but the 2 on the quad's diagonal are shared, which leaves 4
  // vertices.
  EXPECT_EQ(steel.vertices.size(), 4u);

  // Only the materials in use, in the library's order.
  ASSERT_EQ(model->materials.size(), 2u);
  EXPECT_EQ(steel.materialIndex, 0);
  EXPECT_EQ(glass.materialIndex, 1);
  // The same index as `steel`: two objects with one material refer to a single entry in the model.
  EXPECT_EQ(crate.materialIndex, 0);
  const msMaterial& m0 = model->materials[0];
  EXPECT_EQ(m0.name, "Steel");
  EXPECT_TRUE(Near(At(m0.ambient), {0.1, 0.2, 0.3}));
  EXPECT_TRUE(Near(At(m0.diffuse), {0.4, 0.5, 0.6}));
  EXPECT_TRUE(Near(At(m0.specular), {0.7, 0.8, 0.9}));
  EXPECT_FLOAT_EQ(m0.shininess, 64.0f);
  EXPECT_FLOAT_EQ(m0.transparency, 0.5f);  // the file's opacity
  EXPECT_EQ(m0.diffuseTexture, "textures/steel_plate.png");
  const msMaterial& m1 = model->materials[1];
  EXPECT_EQ(m1.name, "Glass");
  EXPECT_TRUE(Near(At(m1.diffuse), {0.9, 0.9, 1.0}));
  EXPECT_FLOAT_EQ(m1.transparency, 0.25f);
  EXPECT_EQ(m1.diffuseTexture, "glass.tga");

  // Positions as in the file; v turned over (0.25 in the file is 0.75 here).
  const Vec corners[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
  const float texCoords[4][2] = {{0, 1}, {1, 1}, {1, 0.75f}, {0, 0.75f}};
  // Looks each corner up by its position, so the test does not depend on the order of the
  // vertices. `found` is needed because a missing corner would otherwise skip every check and
  // pass.
  for (int c = 0; c < 4; ++c) {
    bool found = false;
    for (const msVertex& vertex : steel.vertices) {
      if (!Near(At(vertex.position), corners[c])) continue;
      found = true;
      EXPECT_FLOAT_EQ(vertex.texCoords[0], texCoords[c][0]);
      EXPECT_FLOAT_EQ(vertex.texCoords[1], texCoords[c][1]);
      EXPECT_TRUE(Near(At(vertex.normal), {0, 0, 1}));
      EXPECT_EQ(vertex.boneIndex, -1);
    }
    EXPECT_TRUE(found) << "corner " << c;
  }
  EXPECT_TRUE(Near(At(crate.vertices[1].position), {6, 0, 0}));
  EXPECT_EQ(model->boneCount, 0);

  // What is dropped is counted by kind and leaves the import a success; Summary joins both counts
  // into one line.
  EXPECT_EQ(notes.droppedPoints, 1);
  EXPECT_EQ(notes.droppedLines, 1);
  EXPECT_EQ(notes.Summary(),
            std::vector<std::string>{"dropped 1 point and 1 line: only triangles are exported"});
}

TEST(Conversion, GltfNodesArePlacedAndSkinned) {
  TempDir dir;
  WriteFile(dir.File("scene.gltf"), import_fixtures::GltfScene());
  ImportNotes notes;
  const Model model = Import(dir.File("scene.gltf"), notes);
  ASSERT_NE(model, nullptr);

  // Each component of the unit normal of the triangle (1,0,0), (0,1,0), (0,0,1), the shape the
  // nodes below place.
  const double r3 = 1 / std::sqrt(3.0);
  struct Expected {
    const char* name;
    Vec corners[3];
    Vec normal;
    int materialIndex;
  };
  // "Placed" scales the triangle by (2,1,1) and moves it by (10,20,30), so (1,0,0) becomes
  // (12,20,30). Its normal (1,1,1) is divided by the scale to (1/2,1,1), of length 1.5, which
  // gives (1/3,2/3,2/3). "Turned" sends x to -z and z to x. "Mirror" negates x and swaps the last
  // two corners.
  const Expected expected[] = {
      // Scaled by (2,1,1): the normal follows the inverse transpose.
      {"Placed", {{12, 20, 30}, {10, 21, 30}, {10, 20, 31}}, {1 / 3.0, 2 / 3.0, 2 / 3.0}, 0},
      {"Turned", {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {r3, r3, -r3}, 0},
      // A child: its parent's turn after its own lift.
      {"Lifted", {{0, 5, -1}, {0, 6, 0}, {1, 5, 0}}, {r3, r3, -r3}, 0},
      // Mirrored: corners reversed, so that the face still looks outwards.
      {"Mirror", {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {-r3, r3, r3}, 0},
      {"MCDBX_Box", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {r3, r3, r3}, 0},
      // The node has no name: the mesh's own.
      {"MCDCX_Hull", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {r3, r3, r3}, 1},
      {"Body", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {r3, r3, r3}, 0},
  };
  // Stops here on a wrong count, since the loop and the fixed indices after it reach up to mesh 6.
  ASSERT_EQ(model->meshes.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    const msMesh& mesh = model->meshes[i];
    EXPECT_EQ(mesh.name, e.name);
    EXPECT_EQ(mesh.materialIndex, e.materialIndex) << e.name;
    ASSERT_EQ(mesh.triangles.size(), 1u) << e.name;
    // Corners are compared by position in the triangle, so a changed order fails even when the
    // three points are right.
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(Near(At(CornerVertex(mesh, 0, k).position), e.corners[k])) << e.name << k;
      EXPECT_TRUE(Near(At(CornerVertex(mesh, 0, k).normal), e.normal)) << e.name << k;
    }
    // The normal that follows from the corner order must agree with the stored ones; a mirrored
    // node without reversed corners would fail here.
    EXPECT_TRUE(Near(FaceNormal(mesh, 0), e.normal)) << e.name;
  }

  // glTF's v runs downwards already, as the host's does.
  const msMesh& placed = model->meshes[0];
  const float texCoords[3][2] = {{0, 0.1f}, {1, 0.1f}, {0, 0.6f}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(CornerVertex(placed, 0, k).texCoords[0], texCoords[k][0], 1e-6) << k;
    EXPECT_NEAR(CornerVertex(placed, 0, k).texCoords[1], texCoords[k][1], 1e-6) << k;
  }

  // Bones by first appearance: Root 0, Arm 1; each vertex its heaviest.
  EXPECT_EQ(model->boneCount, 2);
  // Mesh 6 is "Body", the last of the expected list and the skinned one.
  const msMesh& body = model->meshes[6];
  // Corner 0 follows Arm, corner 1 Root, and corner 2 has no bone, which the host writes as -1.
  const int bones[3] = {1, 0, -1};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(CornerVertex(body, 0, k).boneIndex, bones[k]) << k;
  EXPECT_EQ(CornerVertex(placed, 0, 0).boneIndex, -1);

  ASSERT_EQ(model->materials.size(), 2u);
  const msMaterial& paint = model->materials[0];
  EXPECT_EQ(paint.name, "Paint");
  EXPECT_TRUE(Near(At(paint.diffuse), {0.2, 0.4, 0.6}));
  EXPECT_FLOAT_EQ(paint.transparency, 0.5f);
  EXPECT_EQ(paint.diffuseTexture, "paint.png");
  EXPECT_EQ(model->materials[1].name, "Decal");
  EXPECT_EQ(model->materials[1].diffuseTexture, "");  // embedded
  // The stored image is a PNG signature and nothing more.
  EXPECT_TRUE(notes.embeddedTextures.empty());
  // A texture that cannot be kept does not fail the import: the material stays with an empty path,
  // and the reason is noted under its name.
  ASSERT_EQ(notes.refusedTextures.size(), 1u);
  EXPECT_EQ(notes.refusedTextures[0].materialName, "Decal");
  EXPECT_EQ(notes.Summary(),
            std::vector<std::string>{"material \"Decal\": its embedded texture is not written: the "
                                     "texture's PNG stream is cut short or damaged"});
}

// Checks groups by geometry instead of by fixed numbers, so the assignment is free to number them
// as it likes. Both shapes come once with normals in the file and once without.
TEST(Conversion, SmoothingGroupsKeepHardEdgesAndSmoothSurfaces) {
  struct Case {
    const char* file;
    std::string text;
    bool box;  // else a sphere: one group
  };
  const Case cases[] = {
      {"box.obj", import_fixtures::CubeObj(true), true},
      // Normals made up for a box still leave its edges hard.
      {"bare-box.obj", import_fixtures::CubeObj(false), true},
      {"ball.obj", import_fixtures::SphereObj(8, 12, true), false},
      {"bare-ball.obj", import_fixtures::SphereObj(8, 12, false), false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.File(c.file), c.text);
    ImportNotes notes;
    const Model model = Import(dir.File(c.file), notes);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->meshes.size(), 1u) << c.file;
    const msMesh& mesh = model->meshes[0];
    // A box has 6 sides of 2 triangles. The ball has 8 rings of 12 quads, 192 triangles, less 12
    // at each pole where a quad shrinks to one triangle: 168.
    EXPECT_EQ(mesh.triangles.size(), c.box ? 12u : 8u * 12u * 2u - 2u * 12u) << c.file;
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
      const int group = mesh.triangles[i].smoothingGroup;
      EXPECT_GE(group, 1) << c.file;
      EXPECT_LE(group, 32) << c.file;
      // Compares each pair once, and for the box alone; the ball is checked against its first
      // triangle further down.
      for (size_t j = 0; j < i && c.box; ++j) {
        // Triangles of one side share a group; sides that meet do not.
        const double cosine = Dot(FaceNormal(mesh, i), FaceNormal(mesh, j));
        // The cosine is 1 for triangles of one side, 0 for sides that meet and -1 for opposite
        // sides. Opposite sides share no edge, so they may have the same group or not, and neither
        // check below applies to them.
        const int other = mesh.triangles[j].smoothingGroup;
        if (cosine > 0.99) {
          EXPECT_EQ(group, other) << c.file << " " << i << " " << j;
        }
        if (std::fabs(cosine) < 0.01) {
          EXPECT_NE(group, other) << c.file << " " << i << " " << j;
        }
      }
      if (!c.box) {
        // Comparing each triangle with the first is enough to prove that one group covers the
        // whole ball.
        EXPECT_EQ(group, mesh.triangles[0].smoothingGroup) << c.file << " " << i;
      }
    }
    EXPECT_EQ(notes.sharedSmoothingGroups, 0) << c.file;
  }
}

// Corners are unsigned short, so a mesh can address vertices 0 to 65535. A larger one has to
// become several meshes of the same name, with no triangle lost.
TEST(Conversion, MeshesOverTheCornerIndexRangeAreSplit) {
  TempDir dir;
  const int triangles = 22000;  // 66000 vertices, none shared
  WriteFile(dir.File("sand.obj"), import_fixtures::LooseTrianglesObj(triangles));
  ImportNotes notes;
  const Model model = Import(dir.File("sand.obj"), notes);
  ASSERT_NE(model, nullptr);
  // 66000 vertices do not fit into one mesh of 65536. How many pieces there are beyond two, and
  // where the cuts fall, is left open.
  EXPECT_GE(model->meshes.size(), 2u);
  size_t total = 0;
  for (const msMesh& mesh : model->meshes) {
    EXPECT_EQ(mesh.name, "Sand");
    EXPECT_LE(mesh.vertices.size(), 65536u);
    for (const msTriangle& triangle : mesh.triangles) {
      // An ASSERT, so that a bad split stops at the first wrong corner instead of reporting
      // thousands.
      for (unsigned short k : triangle.corners) ASSERT_LT(k, mesh.vertices.size());
    }
    total += mesh.triangles.size();
  }
  // The sum over the pieces shows that none was dropped or written twice at a cut.
  EXPECT_EQ(total, static_cast<size_t>(triangles));
}

TEST(Conversion, NamesTheHostCannotKeepAreReported) {
  TempDir dir;
  // 6 bytes of prefix and 40 more make 46, so 15 have to go; the cut comes off the end and leaves
  // the prefix whole.
  const std::string longCollision = "MCDSP_" + std::string(40, 'x');
  WriteFile(dir.File("names.obj"),
            "mtllib names.mtl\n"
            "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
            "o " +
                longCollision + "\nusemtl " + std::string(32, 'm') +
                "\nf 1 2 3\n"
                "o Say\"when\"\nusemtl Plain\nf 1 3 2\n");
  // The material name is one byte over the limit of 31, the smallest excess. The texture path has
  // 304 bytes with its extension, so the cut to 255 loses ".png" as well.
  WriteFile(dir.File("names.mtl"), "newmtl " + std::string(32, 'm') + "\nmap_Kd " +
                                       std::string(300, 't') + ".png\nnewmtl Plain\n");
  ImportNotes notes;
  const Model model = Import(dir.File("names.obj"), notes);
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->meshes.size(), 2u);
  // Cut to fit before they reach the model, the prefix kept.
  EXPECT_EQ(model->meshes[0].name, longCollision.substr(0, 31));
  // Nothing is noted for the quotes in this name: the notes count the names that were cut.
  EXPECT_EQ(model->meshes[1].name, "Say\"when\"");  // the export's text rule rewrites it
  EXPECT_EQ(model->materials[0].name, std::string(31, 'm'));
  EXPECT_EQ(model->materials[0].diffuseTexture, std::string(255, 't'));
  EXPECT_EQ(
      notes.Summary(),
      (std::vector<std::string>{
          "1 mesh name is longer than an ASE file allows (31 bytes): cut on a character boundary "
          "(collision prefixes stay)",
          "1 material name is longer than an ASE file allows (31 bytes): cut on a character "
          "boundary",
          "1 texture path is longer than an ASE file allows (255 bytes): cut on a character "
          "boundary"}));

  // A name whose 31st byte is inside a character loses the whole character.
  const std::string accented = std::string(30, 'a') + "\xC3\xA4\xC3\xA4";
  // The name has 34 bytes, and byte 31 is the first half of a two-byte character. A plain cut
  // would leave half a character, so the name ends after byte 30.
  WriteFile(dir.File("accents.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\no " + accented + "\nf 1 2 3\n");
  ImportNotes accentNotes;
  const Model accents = Import(dir.File("accents.obj"), accentNotes);
  ASSERT_NE(accents, nullptr);
  EXPECT_EQ(accents->meshes[0].name, std::string(30, 'a'));
}

// A name in a warning or an error is shown as the file writes it, so a line
// break in it cannot split the line.
TEST(Conversion, NamesInTheLinesAreShownAsTheFileWritesThem) {
  // Filled by hand, so this part tests the wording of Summary without an import: the line break
  // becomes a space and the double quotes become single ones.
  ImportNotes notes;
  notes.refusedTextures = {{"Two\nlines \"quoted\"", "why"}};
  EXPECT_EQ(notes.Summary(),
            std::vector<std::string>{
                "material \"Two lines 'quoted'\": its embedded texture is not written: why"});

  import_fixtures::TriangleValues values;
  // Three floats per vertex, so index 4 is the y of vertex 1, the vertex the error below names.
  values.positions[4] = std::numeric_limits<float>::infinity();
  std::string gltf = import_fixtures::GltfTriangle(values);
  const std::string node = "\"name\":\"Tri\"";
  // Makes a changed fixture fail here with a clear message; replace() would throw on a position of
  // npos.
  ASSERT_NE(gltf.find(node), std::string::npos);
  // These are JSON escapes, which the reader turns into real quotes, a carriage return and a line
  // feed. Each of the last two becomes one space, hence the two spaces in the expected error.
  gltf.replace(gltf.find(node), node.size(), "\"name\":\"Say\\\"when\\\"\\r\\nnow\"");
  TempDir dir;
  WriteFile(dir.File("tri.gltf"), gltf);
  std::string error;
  const Model model(sceneimport::ImportSceneFile(dir.File("tri.gltf"), notes, error));
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(error, "mesh \"Say'when'  now\", vertex 1: the position is not a finite number");
}

// Each failure must give a null model and a message of one line. Where the wording belongs to the
// import library, the test asks just for some text without a line break.
TEST(Conversion, FilesThatCannotBeExported) {
  TempDir dir;
  WriteFile(dir.File("strokes.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nl 2 3\np 1\n");
  WriteFile(dir.File("empty.obj"), "");
  WriteFile(dir.File("model.xyz"), "v 0 0 0\n");
  WriteFile(dir.File("noextension"), "v 0 0 0\n");
  WriteFile(dir.File("broken.gltf"), "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [");
  // The length is given because the literal holds zero bytes, at the first of which a string built
  // without it would end.
  WriteFile(dir.File("broken.glb"), std::string("glTF\x02\0\0\0\xff\xff\xff\x7f", 12));
  struct Case {
    std::string file;
    const char* error;  // null: the library's own message
  };
  // File names are joined to the temporary directory, so "." is that directory itself. "model.xyz"
  // and "noextension" hold readable OBJ text: the type is refused by name before the contents
  // count.
  const Case cases[] = {
      {"missing.obj", "No such file or directory"},
      {".", "Is a directory"},
      {"model.xyz", "unknown file type"},
      {"noextension", "unknown file type"},
      {"strokes.obj", "the file holds no triangles"},
      {"empty.obj", nullptr},
      {"broken.gltf", nullptr},
      {"broken.glb", nullptr},
  };
  for (const Case& c : cases) {
    ImportNotes notes;
    std::string error;
    ModelHandle model = sceneimport::ImportSceneFile(dir.File(c.file), notes, error);
    EXPECT_EQ(model, nullptr) << c.file;
    // Releases a model that should not exist, so that a failing check above does not also leak.
    msModel_Destroy(model);
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error) << c.file;
    } else {
      EXPECT_FALSE(error.empty()) << c.file;
      // The message is printed as one line, so a line break from the library's own text must not
      // get through.
      EXPECT_EQ(error.find('\n'), std::string::npos) << c.file << ": " << error;
    }
  }
}

// The same importer fed from a buffer, where the hint takes the place of the file extension. An
// empty hint leaves the format to be recognised from the bytes.
TEST(Conversion, FilesHeldInMemory) {
  struct Case {
    std::string bytes;
    const char* hint;
    size_t meshes;  // 0: fails
  };
  const Case cases[] = {
      {import_fixtures::CubeObj(true), "obj", 1},
      {import_fixtures::GltfScene(), "gltf", 7},
      {import_fixtures::CubeObj(true), "", 1},  // found by its contents
      {"v 0 0 0\nl 1 1\n", "obj", 0},
      {std::string("glTF\x02\0\0\0\x10\0\0\0JSON", 16), "glb", 0},
      {"", "obj", 0},
  };
  for (const Case& c : cases) {
    ImportNotes notes;
    std::string error;
    const Model model(
        sceneimport::ImportSceneBuffer(c.bytes.data(), c.bytes.size(), c.hint, notes, error));
    // Zero meshes marks a case that must fail; its message is not fixed, as it may be the
    // library's own.
    if (c.meshes == 0) {
      EXPECT_EQ(model, nullptr) << c.hint;
      EXPECT_FALSE(error.empty()) << c.hint;
    } else {
      ASSERT_NE(model, nullptr) << c.hint << ": " << error;
      EXPECT_EQ(model->meshes.size(), c.meshes) << c.hint;
    }
  }
  ImportNotes notes;
  std::string error;
  // A null pointer with size 0 is a permitted call, answered with an error of its own.
  EXPECT_EQ(sceneimport::ImportSceneBuffer(nullptr, 0, "obj", notes, error), nullptr);
  EXPECT_EQ(error, "the file is empty");
}

// A file held in memory has no directory: the files it names are not read
// from the disk, whatever path they give. The same files read from the disk
// are found, so the fixture would show it if they were.
TEST(Conversion, FilesHeldInMemoryReadNoOtherFile) {
  // Both fixtures name their second file by its full path inside the temporary directory, so the
  // working directory plays no part in whether it is found.
  const TempDir dir;
  // 36 bytes are 3 positions of 3 floats of 4 bytes, the count and byteLength that the glTF text
  // below declares.
  const char triangle[36] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\x80', '\x3f', 0, 0,
                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\x80', '\x3f', 0, 0};
  // The size is passed because the data begins with zero bytes and would be an empty string
  // without it.
  WriteFile(dir.File("tri.bin"), std::string(triangle, sizeof triangle));
  WriteFile(dir.File("red.mtl"), "newmtl Red\nKd 1 0 0\n");
  const std::string gltf =
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
      R"("nodes":[{"mesh":0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
      R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
      R"("min":[0,0,0],"max":[1,1,0]}],"bufferViews":[{"buffer":0,"byteLength":36}],)"
      R"("buffers":[{"byteLength":36,"uri":")" +
      dir.File("tri.bin") + R"("}]})";
  const std::string obj =
      "mtllib " + dir.File("red.mtl") + "\nusemtl Red\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  WriteFile(dir.File("tri.gltf"), gltf);
  WriteFile(dir.File("tri.obj"), obj);

  ImportNotes notes;
  std::string error;
  // The control run: it shows that the glTF and its buffer are valid, so the failure from memory
  // can be put down to the buffer not being read.
  const Model fromDisk(sceneimport::ImportSceneFile(dir.File("tri.gltf"), notes, error));
  ASSERT_NE(fromDisk, nullptr) << error;
  EXPECT_EQ(fromDisk->meshes.size(), 1u);
  const Model fromMemory(
      sceneimport::ImportSceneBuffer(gltf.data(), gltf.size(), "gltf", notes, error));
  // Without its buffer the glTF has no positions at all, so here the import has to fail.
  EXPECT_EQ(fromMemory, nullptr);
  EXPECT_FALSE(error.empty());

  const Model objFromDisk(sceneimport::ImportSceneFile(dir.File("tri.obj"), notes, error));
  ASSERT_NE(objFromDisk, nullptr) << error;
  ASSERT_EQ(objFromDisk->materials.size(), 1u);
  // A red of 1 is the mark of the material library, which the check on the copy in memory looks
  // for.
  EXPECT_EQ(objFromDisk->materials[0].diffuse[0], 1.0f);
  const Model objFromMemory(
      sceneimport::ImportSceneBuffer(obj.data(), obj.size(), "obj", notes, error));
  ASSERT_NE(objFromMemory, nullptr) << error;
  // An OBJ still loads without its material library. So success is expected here, and the check is
  // that no material carries the red from the file.
  for (const auto& material : objFromMemory->materials) {
    EXPECT_NE(material.diffuse[0], 1.0f) << "the material library was read";
  }
}

}  // namespace

namespace {

// Adds up all meshes, so the checks hold however an importer divides the triangles among them.
size_t TriangleCount(const msModel& model) {
  size_t count = 0;
  for (const msMesh& mesh : model.meshes) count += mesh.triangles.size();
  return count;
}

TEST(Conversion, PartsTheExportDoesNotReadCannotFailAFile) {
  // Each is refused by the library's structure check when it judges the
  // whole scene.
  struct Case {
    const char* file;
    std::string bytes;
    std::vector<std::string> summary;
  };
  // The first two files must convert without a note, as the parts concerned are not exported at
  // all. The empty solid is a mesh and is dropped, so it is reported.
  const Case cases[] = {
      {"keys-past-the-end.b3d", import_fixtures::B3dWithKeysPastItsEnd(), {}},
      {"unused-light.ogex", import_fixtures::OgexWithAnUnusedLight(), {}},
      {"empty-solid.stl",
       import_fixtures::kStlWithAnEmptySolid,
       {"dropped 1 empty mesh (no faces or no vertices)"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.File(c.file), c.bytes);
    ImportNotes notes;
    const Model model = Import(dir.File(c.file), notes);
    ASSERT_NE(model, nullptr) << c.file;
    // One triangle named "Tri" is what each file holds besides its troublesome part, so this shows
    // that nothing useful was dropped with it.
    EXPECT_EQ(TriangleCount(*model), 1u) << c.file;
    EXPECT_EQ(model->meshes[0].name, "Tri") << c.file;
    EXPECT_EQ(notes.Summary(), c.summary) << c.file;
  }
}

TEST(Conversion, AFileStillBrokenWhereItIsExportedIsRefused) {
  // A face without corners beside a triangle: the mesh is kept, and the
  // structure check refuses it.
  TempDir dir;
  // The header announces 2 faces: "3 0 1 2" is a proper triangle and the last line, "0", is a face
  // with no corners.
  WriteFile(dir.File("zero-corners.ply"),
            "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
            "property float z\nelement face 2\nproperty list uchar int vertex_indices\n"
            "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n0\n");
  ImportNotes notes;
  std::string error;
  ModelHandle model = sceneimport::ImportSceneFile(dir.File("zero-corners.ply"), notes, error);
  EXPECT_EQ(model, nullptr);
  msModel_Destroy(model);
  // rfind with position 0 tests for a prefix. What follows the prefix is the library's own wording
  // and is not fixed here.
  EXPECT_EQ(error.rfind("Validation failed: ", 0), 0u) << error;
}

// A bad position fails the whole file, since nothing sensible could replace it. Bad normals and
// texture coordinates are replaced and counted in the notes.
TEST(Conversion, NumbersThatAreNotFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    import_fixtures::TriangleValues values;
    const char* error;                 // null: converts
    std::vector<std::string> summary;  // when it converts
  };
  // Filled in two steps: the texts first, with the fixture's default values, then the few numbers
  // that each case changes. The indices count 3 floats a vertex for positions and normals and 2
  // for texture coordinates.
  std::vector<Case> cases(5);
  cases[0] = {"a position", {}, "mesh \"Tri\", vertex 1: the position is not a finite number", {}};
  cases[0].values.positions[4] = inf;
  cases[1] = {"a finite position under a scale too large",
              {},
              "mesh \"Tri\", vertex 1: the position is beyond single precision once placed by its "
              "node",
              {}};
  // Both numbers are finite by themselves, but 1e30 * 1e10 = 1e40 is above the largest float,
  // about 3.4e38. The overflow appears when the node's scale is applied.
  cases[1].values.scale = 1e30f;
  cases[1].values.positions[3] = 1e10f;
  cases[2] = {"a normal",
              {},
              nullptr,
              {"1 vertex normal is not a finite number: replaced by the smoothed normal of the "
               "faces around it"}};
  // Index 6 is the x of vertex 2. The triangle is the one face around it, so the replacement
  // equals the face normal.
  cases[2].values.normals[6] = nan;
  cases[3] = {"texture coordinates",
              {},
              nullptr,
              {"2 vertices have texture coordinates that are not finite numbers: written as 0"}};
  // Indices 0 and 3 are the u of vertex 0 and the v of vertex 1: two vertices, as the note counts
  // them.
  cases[3].values.texCoords[0] = nan;
  cases[3].values.texCoords[3] = -inf;
  // A normal stays finite under a large scale: it is turned, not scaled.
  cases[4] = {"a normal under a scale too large for its cofactors", {}, nullptr, {}};
  // A cofactor multiplies two scales, and 1e20 * 1e20 = 1e40 is beyond a float. The positions are
  // made small so that they stay in range: 1e-5 * 1e20 = 1e15.
  cases[4].values.scale = 1e20f;
  cases[4].values.positions[3] = 1e-5f;
  cases[4].values.positions[7] = 1e-5f;

  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.File("tri.gltf"), import_fixtures::GltfTriangle(c.values));
    ImportNotes notes;
    std::string error;
    const Model model(sceneimport::ImportSceneFile(dir.File("tri.gltf"), notes, error));
    if (c.error != nullptr) {
      EXPECT_EQ(model, nullptr) << c.what;
      EXPECT_EQ(error, c.error) << c.what;
      // A case that must fail has no model, so the checks below do not apply to it.
      continue;
    }
    ASSERT_NE(model, nullptr) << c.what << ": " << error;
    EXPECT_EQ(notes.Summary(), c.summary) << c.what;
    const msMesh& mesh = model->meshes[0];
    for (const msVertex& vertex : mesh.vertices) {
      for (float value : vertex.position) EXPECT_TRUE(std::isfinite(value)) << c.what;
      for (float value : vertex.texCoords) EXPECT_TRUE(std::isfinite(value)) << c.what;
      // Every normal ends as the face's, (0, 0, 1).
      EXPECT_TRUE(Near(At(vertex.normal), {0, 0, 1})) << c.what;
    }
  }
  // The coordinates that were not numbers are written as 0 (the host's v
  // is 1 - the written v); the others are kept (glTF's v is the host's).
  ImportNotes notes;
  std::string error;
  WriteFile(dir.File("tri.gltf"), import_fixtures::GltfTriangle(cases[3].values));
  const Model model(sceneimport::ImportSceneFile(dir.File("tri.gltf"), notes, error));
  ASSERT_NE(model, nullptr) << error;
  // Vertex 0 loses its u, written as 0, and keeps its v. Vertex 1 keeps its u of 1; its v is
  // written as 0, which the host holds as 1 - 0 = 1. Vertex 2 is unchanged. Each number is
  // replaced by itself, not the pair.
  const float expected[3][2] = {{0, 0}, {1, 1}, {0, 1}};
  for (size_t v = 0; v < 3; ++v) {
    EXPECT_EQ(model->meshes[0].vertices[v].texCoords[0], expected[v][0]) << v;
    EXPECT_EQ(model->meshes[0].vertices[v].texCoords[1], expected[v][1]) << v;
  }
}

// One bad component discards the whole colour: Kd goes to (0,0,0) although two of its numbers are
// fine. It counts as one value, and Ns as the second, while Ks is kept.
TEST(Conversion, MaterialNumbersThatAreNotFiniteKeepTheDefaults) {
  TempDir dir;
  WriteFile(dir.File("odd.mtl"), "newmtl Odd\nKd nan 0.5 0.5\nKs 0.25 0.25 0.25\nNs inf\n");
  WriteFile(dir.File("odd.obj"),
            "mtllib odd.mtl\nusemtl Odd\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  ImportNotes notes;
  const Model model = Import(dir.File("odd.obj"), notes);
  ASSERT_NE(model, nullptr);
  const msMaterial& odd = model->materials[0];
  EXPECT_TRUE(Near(At(odd.diffuse), {0, 0, 0}));
  EXPECT_TRUE(Near(At(odd.specular), {0.25, 0.25, 0.25}));
  EXPECT_EQ(odd.shininess, 0.0f);
  EXPECT_EQ(notes.Summary(), std::vector<std::string>{"2 material values are not finite numbers: "
                                                      "the defaults written instead"});
}

// The extents of a model's positions, per host axis.
Vec Extent(const msModel& model) {
  // Starts with the limits the wrong way round, so that the first vertex sets both. A model
  // without vertices gives a negative extent, which no expected size matches.
  Vec low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};
  for (const msMesh& mesh : model.meshes) {
    for (const msVertex& v : mesh.vertices) {
      low = {std::min(low.x, double{v.position[0]}), std::min(low.y, double{v.position[1]}),
             std::min(low.z, double{v.position[2]})};
      high = {std::max(high.x, double{v.position[0]}), std::max(high.y, double{v.position[1]}),
              std::max(high.z, double{v.position[2]})};
    }
  }
  return Minus(high, low);
}

// The size shows which axis became the height, but a mirrored box would have the same size. The
// loop over the faces is there to tell a turn from a mirror.
TEST(Conversion, TallBoxesStandUpright) {
  using sceneimport::UpAxis;
  struct Case {
    const char* file;
    std::string text;
    UpAxis up;
  };
  // The number given to the fixture is the axis along which the box is tall: 1 for y, 2 for z. An
  // axis named by the caller takes the place of the format's own.
  const Case cases[] = {
      {"tower.obj", import_fixtures::TallBoxObj(1), UpAxis::ByFormat},  // OBJ: y-up
      {"tower.stl", import_fixtures::TallBoxStl(2), UpAxis::ByFormat},  // STL: z-up
      {"z-tower.obj", import_fixtures::TallBoxObj(2), UpAxis::Z},
      {"y-tower.stl", import_fixtures::TallBoxStl(1), UpAxis::Y},
      {"y-tower.obj", import_fixtures::TallBoxObj(1), UpAxis::Y},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.File(c.file), c.text);
    ImportNotes notes;
    std::string error;
    const Model model(sceneimport::ImportSceneFile(dir.File(c.file), notes, error, nullptr, c.up));
    ASSERT_NE(model, nullptr) << c.file << ": " << error;
    // The host is y-up: 4 tall along y.
    EXPECT_TRUE(Near(Extent(*model), {1, 4, 1})) << c.file;
    ASSERT_EQ(TriangleCount(*model), 12u) << c.file;
    for (const msMesh& mesh : model->meshes) {
      for (size_t t = 0; t < mesh.triangles.size(); ++t) {
        // A turn, not a mirror: every face still looks out of the box, and
        // its vertex normals with it.
        Vec centre{0, 0, 0};
        // Averages the three corners to get a point in the middle of the triangle.
        for (int k = 0; k < 3; ++k) {
          const Vec p = At(CornerVertex(mesh, t, k).position);
          centre = {centre.x + p.x / 3, centre.y + p.y / 3, centre.z + p.z / 3};
        }
        // (0, 2, 0) lies inside the box, half of its 4 up. A triangle on the top has its centre at
        // y = 4, so this vector points up there, and the normal must lean the same way.
        const Vec outwards = Minus(centre, Vec{0, 2, 0});
        const Vec normal = FaceNormal(mesh, t);
        EXPECT_GT(Dot(normal, outwards), 0) << c.file << " " << t;
        for (int k = 0; k < 3; ++k) {
          // The edges of a box are hard, so each corner's normal is that of its own face and not
          // an average over the sides.
          EXPECT_TRUE(Near(At(CornerVertex(mesh, t, k).normal), normal)) << c.file << " " << t;
        }
      }
    }
  }

  // A y-up source keeps its positions to the bit, a z-up one is only
  // permuted and negated.
  WriteFile(dir.File("odd.obj"), "v 0.1 0.2 0.3\nv 1.7 0.2 0.3\nv 0.1 2.9 0.3\nf 1 2 3\n");
  // Compared with EXPECT_EQ, not Near: a turn done with sines and cosines would leave rounding
  // errors that fail here.
  for (const UpAxis up : {UpAxis::Y, UpAxis::Z}) {
    ImportNotes notes;
    std::string error;
    const Model model(sceneimport::ImportSceneFile(dir.File("odd.obj"), notes, error, nullptr, up));
    ASSERT_NE(model, nullptr) << error;
    const float* p = model->meshes[0].vertices[0].position;
    if (up == UpAxis::Y) {
      EXPECT_EQ(p[0], 0.1f);
      EXPECT_EQ(p[1], 0.2f);
      EXPECT_EQ(p[2], 0.3f);
    } else {
      // A z-up source maps (x, y, z) to (x, z, -y), so (0.1, 0.2, 0.3) becomes (0.1, 0.3, -0.2).
      EXPECT_EQ(p[0], 0.1f);
      EXPECT_EQ(p[1], 0.3f);
      EXPECT_EQ(p[2], -0.2f);
    }
  }
}

}  // namespace

namespace {

// The model is the spire of import_fixtures::SpireObj standing in the host's
// axes: its base at 0 up (y), its apex 4 up and 0.5 ahead (z), and every
// face looking out of it.
::testing::AssertionResult SpireStandsUpright(const msModel& model) {
  // Checked first because the code below reads mesh 0 and takes it for the whole model.
  if (model.meshes.size() != 1 || model.meshes[0].triangles.size() != 6) {
    return ::testing::AssertionFailure() << "not the spire's one mesh of 6 triangles";
  }
  const msMesh& mesh = model.meshes[0];
  // Starts far below any vertex, so that the first one replaces it. The highest vertex is taken
  // for the apex, and a spire lying on its side gives another point.
  Vec apex{0, -1e30, 0};
  double lowest = 1e30;
  for (const msVertex& v : mesh.vertices) {
    if (v.position[1] > apex.y) apex = At(v.position);
    lowest = std::min(lowest, double{v.position[1]});
  }
  ::testing::AssertionResult apexAt = Near(apex, {0, 4, 0.5});
  // The apex stands 0.5 off the axis, so a spire that is upright but turned about the vertical is
  // caught here too.
  if (!apexAt) return apexAt << " (the apex)";
  if (std::fabs(lowest) > 1e-6) return ::testing::AssertionFailure() << "the base is at " << lowest;
  // A point inside the spire, low down and slightly ahead, where the body leans.
  const Vec inside{0, 0.8, 0.1};
  for (size_t t = 0; t < mesh.triangles.size(); ++t) {
    const Vec a = At(CornerVertex(mesh, t, 0).position);
    // Positive when the inside point lies behind the face; one corner is enough, as all three are
    // in the same plane. Written with ! so that a NaN normal also fails.
    if (!(Dot(FaceNormal(mesh, t), Minus(a, inside)) > 0)) {
      return ::testing::AssertionFailure() << "triangle " << t << " looks inwards: a mirror";
    }
  }
  return ::testing::AssertionSuccess();
}

// The spire is written with a given up and front, and after the import it must stand the same way
// each time. Up alone leaves the turn about the vertical open, so the tables also fix a front.
TEST(Conversion, SpiresStandUprightWhicheverWayTheirUpPoints) {
  using import_fixtures::Direction;
  using sceneimport::UpAxis;
  TempDir dir;
  // Told by --up: the front each way up is given, so that the turn is one
  // rotation (y up: none; z up: the quarter turn about x).
  struct Told {
    UpAxis up;
    Direction upWay, front;
  };
  // A Direction is an axis, 0 to 2 for x to z, and whether it points the negative way. For z up
  // the turn is (x, y, z) to (x, z, -y), so the side that ends at the host's +z is -y, written {1,
  // true}.
  const Told told[] = {
      {UpAxis::Y, {1, false}, {2, false}}, {UpAxis::MinusY, {1, true}, {2, true}},
      {UpAxis::Z, {2, false}, {1, true}},  {UpAxis::MinusZ, {2, true}, {1, false}},
      {UpAxis::X, {0, false}, {2, false}}, {UpAxis::MinusX, {0, true}, {2, false}},
  };
  for (const Told& c : told) {
    WriteFile(dir.File("spire.obj"), import_fixtures::SpireObj(c.upWay, c.front));
    ImportNotes notes;
    std::string error;
    const Model model(
        sceneimport::ImportSceneFile(dir.File("spire.obj"), notes, error, nullptr, c.up));
    ASSERT_NE(model, nullptr) << error;
    EXPECT_TRUE(SpireStandsUpright(*model)) << "--up " << static_cast<int>(c.up);
  }
  // FBX files say which axis is up and its sign. One that names no front
  // has FBX's own, +z, unless z is up: then it is turned as --up turns.
  for (const Told& c : told) {
    // For -y up this gives +z where the table above has -z: the same up asks for a different turn
    // when it comes from an FBX file.
    const Direction front = c.upWay.axis == 2 ? c.front : Direction{2, false};
    WriteFile(dir.File("spire.fbx"), import_fixtures::SpireFbx(c.upWay, front, false));
    ImportNotes notes;
    std::string error;
    const Model model(sceneimport::ImportSceneFile(dir.File("spire.fbx"), notes, error));
    ASSERT_NE(model, nullptr) << error;
    EXPECT_TRUE(SpireStandsUpright(*model))
        << "UpAxis " << c.upWay.axis << (c.upWay.negative ? ", sign -1" : ", sign 1");
  }
  // With a front of their own, that comes to the host's front; a front
  // along the up axis is no front.
  struct Fbx {
    Direction up, front;
  };
  // In each pair the up and the front lie on different axes, so together they determine one
  // rotation.
  const Fbx fronts[] = {
      {{2, false}, {1, true}},  {{1, false}, {2, false}}, {{2, false}, {0, false}},
      {{0, false}, {1, false}}, {{2, true}, {0, true}},   {{1, true}, {0, false}},
  };
  for (const Fbx& c : fronts) {
    WriteFile(dir.File("front.fbx"), import_fixtures::SpireFbx(c.up, c.front, true));
    ImportNotes notes;
    std::string error;
    const Model model(sceneimport::ImportSceneFile(dir.File("front.fbx"), notes, error));
    ASSERT_NE(model, nullptr) << error;
    EXPECT_TRUE(SpireStandsUpright(*model)) << "UpAxis " << c.up.axis << ", FrontAxis "
                                            << c.front.axis << (c.front.negative ? " -" : " +");
  }
}

}  // namespace
