// Imported files exported to ASE and read back: through the import
// library's own ASE reader for faces, materials and positions, and through
// a small parser here for what that reader ignores (smoothing groups,
// texture faces).
#include <assimp/config.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <array>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "AseExport.h"
#include "AseStructure.h"
#include "Fixtures.h"
#include "MemModel.h"
#include "SceneImport.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ReadFileOrEmpty;
using testing_support::ScriptedUi;
using testing_support::TempDir;
using testing_support::WriteFile;

// Imports `source` and exports it to `target`.
void Convert(const std::string& source, const std::string& target) {
  sceneimport::ImportNotes notes;
  std::string error;
  ModelHandle model = sceneimport::ImportSceneFile(source, notes, error);
  ASSERT_NE(model, nullptr) << error;
  ScriptedUi ui(target);
  ASSERT_EQ(ase::RunExport(model, ui), 0);  // releases the model
  ASSERT_TRUE(ui.messages.empty());
  EXPECT_EQ(import_fixtures::LineWithNonFiniteNumber(ReadFileOrEmpty(target)), "");
}

// Positions rounded to 1e-4, so that a set of them can be compared.
using Point = std::tuple<long, long, long>;
Point Round(double x, double y, double z) {
  return Point{std::lround(x * 1e4), std::lround(y * 1e4), std::lround(z * 1e4)};
}

// What the reader gives for one object of the file.
struct ReadObject {
  size_t faces = 0;
  std::set<Point> positions;  // in the source's axes
};

// Reads `path` with the library's ASE reader and gathers faces and
// positions by node name. The reader turns its scene by a quarter turn
// about x (x, y, z becomes x, z, -y); the file holds -x, z, y of the
// source's positions. Both are undone here.
std::map<std::string, ReadObject> ReadBack(const std::string& path, Assimp::Importer& importer) {
  importer.SetPropertyInteger(AI_CONFIG_IMPORT_ASE_RECONSTRUCT_NORMALS, 0);
  const aiScene* scene = importer.ReadFile(path, 0);
  std::map<std::string, ReadObject> objects;
  EXPECT_NE(scene, nullptr) << importer.GetErrorString();
  if (scene == nullptr) return objects;
  struct Pending {
    const aiNode* node;
    aiMatrix4x4 transform;
  };
  std::vector<Pending> pending{{scene->mRootNode, aiMatrix4x4()}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    const aiMatrix4x4 transform = next.transform * next.node->mTransformation;
    for (unsigned i = 0; i < next.node->mNumMeshes; ++i) {
      const aiMesh* mesh = scene->mMeshes[next.node->mMeshes[i]];
      ReadObject& object = objects[next.node->mName.C_Str()];
      object.faces += mesh->mNumFaces;
      for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        const aiVector3D world = transform * mesh->mVertices[v];
        const aiVector3D file(world.x, -world.z, world.y);  // the reader's turn undone
        object.positions.insert(Round(-file.x, file.z, file.y));
      }
    }
    for (unsigned c = 0; c < next.node->mNumChildren; ++c) {
      pending.push_back(Pending{next.node->mChildren[c], transform});
    }
  }
  return objects;
}

std::set<Point> Points(std::initializer_list<std::initializer_list<double>> points) {
  std::set<Point> set;
  for (const auto& p : points) set.insert(Round(p.begin()[0], p.begin()[1], p.begin()[2]));
  return set;
}

// Name and diffuse texture of each material the reader found.
std::map<std::string, std::string> ReadMaterials(const Assimp::Importer& importer) {
  std::map<std::string, std::string> materials;
  const aiScene* scene = importer.GetScene();
  for (unsigned m = 0; scene != nullptr && m < scene->mNumMaterials; ++m) {
    aiString name;
    aiString texture;
    scene->mMaterials[m]->Get(AI_MATKEY_NAME, name);
    scene->mMaterials[m]->GetTexture(aiTextureType_DIFFUSE, 0, &texture);
    materials[name.C_Str()] = texture.C_Str();
  }
  return materials;
}

TEST(ReadBack, ObjThroughTheLibrarysAseReader) {
  TempDir dir;
  WriteFile(dir.File("shop.obj"), import_fixtures::kShopObj);
  WriteFile(dir.File("shop.mtl"), import_fixtures::kShopMtl);
  Convert(dir.File("shop.obj"), dir.File("shop.ase"));
  Assimp::Importer importer;
  const std::map<std::string, ReadObject> objects = ReadBack(dir.File("shop.ase"), importer);

  ASSERT_EQ(objects.size(), 2u);
  const ReadObject& hull = objects.at("Hull");
  EXPECT_EQ(hull.faces, 4u);
  EXPECT_EQ(hull.positions,
            Points({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {2, 0, -3}, {2, 1, -3}}));
  const ReadObject& crate = objects.at("MCDBX_Crate");
  EXPECT_EQ(crate.faces, 1u);
  EXPECT_EQ(crate.positions, Points({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}}));

  const std::map<std::string, std::string> materials = ReadMaterials(importer);
  EXPECT_EQ(materials.at("Steel"), "textures/steel_plate.png");
  EXPECT_EQ(materials.at("Glass"), "glass.tga");
  EXPECT_EQ(materials.count("Unused"), 0u);
}

TEST(ReadBack, GltfThroughTheLibrarysAseReader) {
  TempDir dir;
  WriteFile(dir.File("scene.gltf"), import_fixtures::GltfScene());
  Convert(dir.File("scene.gltf"), dir.File("scene.ase"));
  Assimp::Importer importer;
  const std::map<std::string, ReadObject> objects = ReadBack(dir.File("scene.ase"), importer);

  // The render meshes merged under the first one's name; each collision
  // mesh on its own.
  ASSERT_EQ(objects.size(), 3u);
  const ReadObject& merged = objects.at("Placed");
  EXPECT_EQ(merged.faces, 5u);
  EXPECT_EQ(merged.positions, Points({{12, 20, 30},
                                      {10, 21, 30},
                                      {10, 20, 31},  // Placed
                                      {0, 0, -1},
                                      {0, 1, 0},
                                      {1, 0, 0},  // Turned
                                      {0, 5, -1},
                                      {0, 6, 0},
                                      {1, 5, 0},  // Lifted
                                      {-1, 0, 0},
                                      {0, 0, 1},  // Mirror
                                      {0, 1, 0},
                                      {0, 0, 1},
                                      {1, 0, 0}}));  // Body
  EXPECT_EQ(objects.at("MCDBX_Box").faces, 1u);
  EXPECT_EQ(objects.at("MCDCX_Hull").faces, 1u);
  EXPECT_EQ(objects.at("MCDCX_Hull").positions, Points({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));

  // The reader keeps the materials that faces use; only a collision object,
  // which carries no material, uses Decal. The file lists both.
  const std::map<std::string, std::string> materials = ReadMaterials(importer);
  EXPECT_EQ(materials.at("Paint"), "paint.png");
  const std::string text = ReadFileOrEmpty(dir.File("scene.ase"));
  EXPECT_NE(text.find("\t\t*NUMSUBMTLS 2\n"), std::string::npos);
  EXPECT_NE(text.find("\t\t\t*MATERIAL_NAME \"Decal\"\n"), std::string::npos);
}

// The merged object of an exported file, as its lines give it.
struct MergedObject {
  std::vector<std::array<double, 3>> vertices;  // as written: -x, z, y
  struct Face {
    int a, b, c, smoothing, materialId;
  };
  std::vector<Face> faces;
  std::vector<std::array<double, 2>> texVertices;
  std::vector<std::array<int, 3>> texFaces;
};

MergedObject ParseMergedObject(const std::string& text) {
  MergedObject object;
  std::istringstream in(text);
  int geometryObjects = 0;
  for (std::string line; std::getline(in, line);) {
    if (line == "*GEOMOBJECT {" && ++geometryObjects > 1) break;
    int n = 0;
    double x = 0, y = 0, z = 0;
    MergedObject::Face f{};
    std::array<int, 3> corners{};
    if (std::sscanf(line.c_str(), "\t\t\t*MESH_VERTEX %d %lf %lf %lf", &n, &x, &y, &z) == 4) {
      EXPECT_EQ(n, static_cast<int>(object.vertices.size()));
      object.vertices.push_back({x, y, z});
    } else if (std::sscanf(line.c_str(),
                           "\t\t\t*MESH_FACE %d: A: %d B: %d C: %d AB: 1 BC: 1 CA: 0 "
                           "*MESH_SMOOTHING %d *MESH_MTLID %d",
                           &n, &f.a, &f.b, &f.c, &f.smoothing, &f.materialId) == 6) {
      EXPECT_EQ(n, static_cast<int>(object.faces.size()));
      object.faces.push_back(f);
    } else if (std::sscanf(line.c_str(), "\t\t\t*MESH_TVERT %d %lf %lf", &n, &x, &y) == 3) {
      EXPECT_EQ(n, static_cast<int>(object.texVertices.size()));
      object.texVertices.push_back({x, y});
    } else if (std::sscanf(line.c_str(), "\t\t\t*MESH_TFACE %d %d %d %d", &n, &corners[0],
                           &corners[1], &corners[2]) == 4) {
      EXPECT_EQ(n, static_cast<int>(object.texFaces.size()));
      object.texFaces.push_back(corners);
    }
  }
  return object;
}

TEST(ReadBack, SmoothingGroupsAndTextureFacesInTheFile) {
  TempDir dir;
  WriteFile(dir.File("box.obj"), import_fixtures::CubeObj(true));
  WriteFile(dir.File("shop.obj"), import_fixtures::kShopObj);
  WriteFile(dir.File("shop.mtl"), import_fixtures::kShopMtl);
  Convert(dir.File("box.obj"), dir.File("box.ase"));
  Convert(dir.File("shop.obj"), dir.File("shop.ase"));

  // The box: 12 faces; those on one side (all corners sharing one
  // coordinate) in one group, sides meeting at an edge in different ones.
  const MergedObject box = ParseMergedObject(ReadFileOrEmpty(dir.File("box.ase")));
  ASSERT_EQ(box.faces.size(), 12u);
  auto side = [&box](const MergedObject::Face& f) {
    for (int axis = 0; axis < 3; ++axis) {
      const double value = box.vertices[static_cast<size_t>(f.a)][static_cast<size_t>(axis)];
      if (value == box.vertices[static_cast<size_t>(f.b)][static_cast<size_t>(axis)] &&
          value == box.vertices[static_cast<size_t>(f.c)][static_cast<size_t>(axis)]) {
        return std::make_pair(axis, value);
      }
    }
    ADD_FAILURE() << "face off the box";
    return std::make_pair(-1, 0.0);
  };
  for (const MergedObject::Face& f : box.faces) {
    for (const MergedObject::Face& g : box.faces) {
      const auto sf = side(f);
      const auto sg = side(g);
      if (sf == sg) {
        EXPECT_EQ(f.smoothing, g.smoothing);
      }
      if (sf.first != sg.first) {  // they share an edge
        EXPECT_NE(f.smoothing, g.smoothing);
      }
    }
  }

  // The hull: the texture faces repeat the faces' corners, and texture
  // vertex v is the file's own v again (the host's v turned back).
  const MergedObject hull = ParseMergedObject(ReadFileOrEmpty(dir.File("shop.ase")));
  ASSERT_EQ(hull.faces.size(), 4u);
  ASSERT_EQ(hull.texFaces.size(), 4u);
  ASSERT_EQ(hull.texVertices.size(), hull.vertices.size());
  std::vector<int> materialIds;
  for (size_t i = 0; i < hull.faces.size(); ++i) {
    const MergedObject::Face& f = hull.faces[i];
    EXPECT_EQ(hull.texFaces[i], (std::array<int, 3>{f.a, f.b, f.c}));
    materialIds.push_back(f.materialId);
  }
  EXPECT_EQ(materialIds, (std::vector<int>{0, 0, 1, 1}));
  // The Steel quad's corner (2, 1, 0), written as -2, 0, 1, has texture
  // coordinates (1, 0.25) in the OBJ file.
  bool found = false;
  for (size_t v = 0; v < 4; ++v) {
    if (hull.vertices[v] != std::array<double, 3>{-2, 0, 1}) continue;
    found = true;
    EXPECT_EQ(hull.texVertices[v], (std::array<double, 2>{1, 0.25}));
  }
  EXPECT_TRUE(found);
  // The Hull's two quads meet at a right angle along x = 2.
  EXPECT_NE(hull.faces[0].smoothing, hull.faces[2].smoothing);
}

// Texts that ASE readers take for structure, one per model: each is
// written by the text rule, the file passes the structure checker, and the
// library's reader finds every mesh and the names as written.
TEST(ReadBack, TextsThatReadersTakeForStructure) {
  struct Case {
    const char* what;
    std::string msModel::*modelText;    // or null
    std::string msMesh::*meshText;      // of the render mesh, or null
    std::string msMaterial::*material;  // or null
    std::string text;
    std::string line;  // the line that holds it in the file
  };
  const Case cases[] = {
      {"quote in a node name", nullptr, &msMesh::name, nullptr, "Part \"A\"",
       "\t*NODE_NAME \"Part 'A'\"\n"},
      {"quote forging structure", nullptr, &msMesh::name, nullptr, "a\" } *GEOMOBJECT { x",
       "\t*NODE_NAME \"a' } *GEOMOBJECT { x\"\n"},
      {"quote and brace in the comment", &msModel::comment, nullptr, nullptr, "Tank \"} {",
       "*COMMENT \"Tank '} {\"\n"},
      {"comment of two lines", &msModel::comment, nullptr, nullptr, "Tank\r\nSecond line",
       "*COMMENT \"Tank  Second line\"\n"},
      {"braces in the file name", &msModel::fileName, nullptr, nullptr, "odd {1}.model",
       "\t*SCENE_FILENAME odd (1).model\n"},
      {"lone brace in the file name", &msModel::fileName, nullptr, nullptr, "a{b.model",
       "\t*SCENE_FILENAME a(b.model\n"},
      {"quotes in a texture path", nullptr, nullptr, &msMaterial::diffuseTexture,
       "maps/\"old\" wood.png", "\t\t\t\t*BITMAP \"maps/'old' wood.png\"\n"},
      {"quote and tab in a material name", nullptr, nullptr, &msMaterial::name, "Steel \"B\"\t2",
       "\t\t\t*MATERIAL_NAME \"Steel 'B' 2\"\n"},
      {"nothing to change", nullptr, &msMesh::name, nullptr, "C:\\maps\\* \xc3\xa9 (x)",
       "\t*NODE_NAME \"C:\\maps\\* \xc3\xa9 (x)\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* model = new msModel;
    model->comment = "Texts";
    model->fileName = "texts.model";
    msMaterial material;
    material.name = "Steel";
    material.diffuseTexture = "steel.png";
    msMesh render;
    render.name = "Hull";
    render.materialIndex = 0;
    render.vertices.resize(3);
    render.vertices[1].position[0] = 1.0f;
    render.vertices[2].position[1] = 1.0f;
    render.triangles.resize(1);
    render.triangles[0].corners[1] = 1;
    render.triangles[0].corners[2] = 2;
    msMesh collision = render;
    collision.name = "MCDBX_Box";
    if (c.modelText != nullptr) model->*c.modelText = c.text;
    if (c.meshText != nullptr) render.*c.meshText = c.text;
    if (c.material != nullptr) material.*c.material = c.text;
    model->materials = {material};
    model->meshes = {render, collision};

    TempDir dir;
    ScriptedUi ui(dir.File("texts.ase"));
    ASSERT_EQ(ase::RunExport(model, ui), 0);  // releases the model
    // One text changed in each case but the last, and the run says so.
    const bool changed = &c != &cases[std::size(cases) - 1];
    EXPECT_EQ(ui.changedTexts, changed ? std::vector<int>{1} : std::vector<int>{});
    const std::string text = ReadFileOrEmpty(dir.File("texts.ase"));
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    EXPECT_EQ(hardening::CheckAseStructure(text), "");

    const size_t quote = c.line.find('"');
    const std::string written =
        c.meshText != nullptr ? c.line.substr(quote + 1, c.line.size() - quote - 3) : "Hull";
    Assimp::Importer importer;
    const std::map<std::string, ReadObject> objects = ReadBack(dir.File("texts.ase"), importer);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects.count(written), 1u);
    EXPECT_EQ(objects.count("MCDBX_Box"), 1u);
    for (const auto& object : objects) EXPECT_EQ(object.second.faces, 1u) << object.first;
    if (c.material != nullptr) {
      const std::map<std::string, std::string> materials = ReadMaterials(importer);
      const std::string expected = c.line.substr(quote + 1, c.line.size() - quote - 3);
      if (c.material == &msMaterial::name) {
        EXPECT_EQ(materials.count(expected), 1u);
      } else {
        EXPECT_EQ(materials.at("Steel"), expected);
      }
    }
  }
}

}  // namespace
