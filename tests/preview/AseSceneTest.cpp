// Reading an exported file back: what the preview is drawn from.
#include <gtest/gtest.h>

#include <sstream>

#include "AseExport.h"
#include "AseScene.h"
#include "ModelDescription.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ScriptedUi;
using testing_support::TempDir;

TEST(AseScene, ReadsBackTheExportedSample) {
  TempDir dir;
  std::string error;
  ModelHandle model = memhost::LoadModelDescription(SAMPLE_MODEL_PATH, error);
  ASSERT_NE(model, nullptr) << error;
  ScriptedUi ui(dir.File("sample.ase"));
  ASSERT_EQ(ase::RunExport(model, ui), 0);

  preview::AseScene scene;
  ASSERT_TRUE(preview::LoadAseScene(dir.File("sample.ase"), scene, error)) << error;
  EXPECT_EQ(scene.materialCount, 3);
  // Hull (24 vertices, 12 triangles) and Turret (5, 4) merged; the two
  // collision meshes on their own.
  const preview::SceneObject& render = scene.renderObject;
  EXPECT_EQ(render.name, "Hull");
  ASSERT_EQ(render.vertices.size(), 29u);
  ASSERT_EQ(render.faces.size(), 16u);
  ASSERT_EQ(scene.collisionObjects.size(), 2u);
  EXPECT_EQ(scene.collisionObjects[0].name, "MCDBX_Hull");
  EXPECT_EQ(scene.collisionObjects[0].vertices.size(), 8u);
  EXPECT_EQ(scene.collisionObjects[0].faces.size(), 12u);
  EXPECT_EQ(scene.collisionObjects[1].name, "MCDCX_Turret");

  // Hull's first vertex, host (2, 0, -1.5), as the file holds it.
  EXPECT_EQ(render.vertices[0].x, -2.0);
  EXPECT_EQ(render.vertices[0].y, -1.5);
  EXPECT_EQ(render.vertices[0].z, 0.0);
  // Turret's first face: corners renumbered after Hull's 24 vertices, its
  // smoothing group and its material.
  const preview::SceneFace& turret = render.faces[12];
  EXPECT_GE(turret.corners[0], 24);
  EXPECT_EQ(turret.smoothingGroup, 4);
  EXPECT_EQ(turret.materialId, 1);
}

TEST(AseScene, RefusesFilesItCannotDrawFaithfully) {
  const std::string opening =
      "*3DSMAX_ASCIIEXPORT\t200\n"  // line 1
      "*GEOMOBJECT {\n"             // line 2
      "\t*NODE_NAME \"T\"\n"        // line 3
      "\t*MESH {\n"                 // line 4
      "\t\t*MESH_NUMVERTEX 3\n"     // line 5
      "\t\t*MESH_NUMFACES 1\n"      // line 6
      "\t\t*MESH_VERTEX_LIST {\n";  // line 7
  const std::string vertices =
      "\t\t\t*MESH_VERTEX 0\t0.000000\t0.000000\t0.000000\n"
      "\t\t\t*MESH_VERTEX 1\t1.000000\t0.000000\t0.000000\n"
      "\t\t\t*MESH_VERTEX 2\t0.000000\t1.000000\t0.000000\n"
      "\t\t}\n\t\t*MESH_FACE_LIST {\n";  // lines 8 to 12
  const std::string face =
      "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\n";
  const std::string closing = "\t\t}\n\t}\n}\n";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"*3DSMAX_ASCIIEXPORT\t200\n*SCENE {\n}\n", "no geometry object in the file"},
      {opening + "\t\t\t*MESH_VERTEX 1\t0.000000\t0.000000\t0.000000\n",
       "line 8: vertex 1 where vertex 0 was due"},
      {opening + "\t\t\t*MESH_VERTEX 0\tnan\t0.000000\t0.000000\n",
       "line 8: a vertex line without a number and three finite coordinates"},
      {opening + vertices +
           "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 3 AB: 1 BC: 1 CA: 0\t "
           "*MESH_SMOOTHING 1 \t*MESH_MTLID 0\n" +
           closing,
       "at the end: face 0 of the object \"T\" names vertex 3, beyond its 3 vertices"},
      {opening + vertices + "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2\n",
       "line 13: a face line not of the form \"N: A: a B: b C: c AB: 1 BC: 1 CA: 0 "
       "*MESH_SMOOTHING s *MESH_MTLID m\""},
      // A file cut short.
      {opening + vertices,
       "at the end: the object \"T\" announces 3 vertices and 1 faces but "
       "lists 3 and 0"},
      // The same fault in the render object, seen where the next object starts.
      {opening + vertices + closing + "*GEOMOBJECT {\n",
       "line 16: the object \"T\" announces 3 vertices and 1 faces but lists 3 and 0"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    preview::AseScene scene;
    std::string error;
    EXPECT_FALSE(preview::ReadAseScene(in, scene, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }

  // And the whole of it reads.
  std::istringstream in(opening + vertices + face + closing);
  preview::AseScene scene;
  std::string error;
  ASSERT_TRUE(preview::ReadAseScene(in, scene, error)) << error;
  ASSERT_EQ(scene.renderObject.faces.size(), 1u);
  EXPECT_EQ(scene.renderObject.faces[0].corners[2], 2);
  EXPECT_EQ(scene.renderObject.faces[0].smoothingGroup, 1);
}

}  // namespace
