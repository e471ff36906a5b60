// A host model that reports counts out of range or hands out null handles:
// the export uses every result as returned, the in-memory library answers
// the calls that follow safely, and the file stays well formed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "AseExport.h"
#include "AseStructure.h"
#include "HostWrapper.h"
#include "MemModel.h"
#include "support/TestSupport.h"

namespace {

using testing_support::HostFaults;

std::string Export(msModel& model) {
  std::string text;
  EXPECT_EQ(testing_support::ExportToText(&model, text).outcome, ase::ExportOutcome::kWritten);
  return text;
}

bool Has(const std::string& text, const std::string& line) {
  return text.find(line) != std::string::npos;
}

// One render mesh "R" with one triangle over vertices at x = 1, 2, 3, and one
// collision mesh "MCDBX_C" of the same shape.
msModel TwoMeshes() {
  msModel model;
  for (const char* name : {"R", "MCDBX_C"}) {
    msMesh mesh;
    mesh.name = name;
    for (int j = 0; j < 3; ++j) {
      msVertex vertex;
      vertex.position[0] = static_cast<float>(j + 1);
      vertex.texCoords[1] = 0.25f;
      mesh.vertices.push_back(vertex);
    }
    msTriangle triangle;
    triangle.corners[0] = 0;
    triangle.corners[1] = 1;
    triangle.corners[2] = 2;
    triangle.smoothingGroup = 5;
    mesh.triangles.push_back(triangle);
    model.meshes.push_back(mesh);
  }
  return model;
}

TEST(HostBoundary, CountsAboveTheRealOnesReadNullHandlesAsZeros) {
  msModel model = TwoMeshes();
  model.boneCount = 1;
  HostFaults faults;
  faults.materialCount[&model] = 1;  // no real material
  faults.vertexCount[&model.meshes[0]] = 5;
  faults.triangleCount[&model.meshes[0]] = 2;
  faults.vertexCount[&model.meshes[1]] = 4;
  const std::string text = Export(model);
  EXPECT_EQ(hardening::CheckAseStructure(text), "");

  // The missing material: an empty name, zero colours and a transparency of 0.
  EXPECT_TRUE(Has(text, "\t\t*NUMSUBMTLS 1\n\t\t*SUBMATERIAL 0 {\n\t\t\t*MATERIAL_NAME \"\"\n"));
  EXPECT_TRUE(Has(text, "\t\t\t*MATERIAL_AMBIENT 0.000000\t0.000000\t0.000000\n"));
  EXPECT_TRUE(Has(text, "\t\t\t*MATERIAL_TRANSPARENCY 0.000000\n"));
  // Render mesh: counts as reported, the missing vertices at the origin with
  // texture v 0 (written 1 - v), no bone, and the missing triangle 0 0 0.
  EXPECT_TRUE(Has(text, "\t\t*MESH_NUMVERTEX 5\n\t\t*MESH_NUMFACES 2\n"));
  EXPECT_TRUE(Has(text, "\t\t\t*MESH_VERTEX 2\t-3.000000\t0.000000\t0.000000\n"));
  EXPECT_TRUE(Has(text, "\t\t\t*MESH_VERTEX 4\t0.000000\t0.000000\t0.000000\n"));
  EXPECT_TRUE(Has(text, "\t\t\t*MESH_TVERT 4\t0.000000\t1.000000\t0.0000\n"));
  EXPECT_TRUE(Has(text, "\t\t\t*MESH_VERTCOL 4\t0.0000\t0.0000\t0.0000\n"));
  EXPECT_TRUE(
      Has(text,
          "\t\t\t*MESH_FACE 1: A: 0 B: 0 C: 0 AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 0 \t*MESH_MTLID "
          "-1\n"));
  EXPECT_TRUE(Has(text, "\t\t\t*MESH_TFACE 1\t0\t0\t0\n"));
  EXPECT_TRUE(Has(text, "\t\t\t*MESH_FACENORMAL 1\t0.000000\t0.000000\t0.000000\n"));
  // Collision mesh: its own reported count.
  EXPECT_TRUE(Has(text, "\t*NODE_NAME \"MCDBX_C\"\n"));
  EXPECT_TRUE(Has(text, "\t\t\t*MESH_VERTEX 3\t0.000000\t0.000000\t0.000000\n"));
}

TEST(HostBoundary, MeshCountAboveTheRealOneGivesNamelessEmptyMeshes) {
  msModel model = TwoMeshes();
  HostFaults faults;
  faults.meshCount[&model] = 4;  // meshes 2 and 3 are null handles
  const std::string text = Export(model);
  EXPECT_EQ(hardening::CheckAseStructure(text), "");
  // The null meshes are render meshes without a name, vertices or triangles.
  EXPECT_TRUE(Has(text, "\t*NODE_NAME \"R\"\n"));
  EXPECT_TRUE(Has(text, "\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 1\n"));
}

TEST(HostBoundary, CornersPastTheVerticesReadNullHandles) {
  msModel model = TwoMeshes();
  model.meshes[0].triangles[0].corners[2] = 65535;
  const std::string text = Export(model);
  hardening::AseCheckOptions options;
  options.cornersNameVertices = false;
  EXPECT_EQ(hardening::CheckAseStructure(text, options), "");
  EXPECT_NE(hardening::CheckAseStructure(text), "");  // the checker sees the corner
  // Written as returned; its position and normal read as zeros.
  EXPECT_TRUE(Has(text, "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 65535 AB: 1"));
  EXPECT_TRUE(Has(text, "\t\t\t\t*MESH_VERTEXNORMAL 65535\t0.000000\t0.000000\t0.000000\n"));
  // The face normal of (1,0,0), (2,0,0), (0,0,0): no area, so zeros.
  EXPECT_TRUE(Has(text, "\t\t\t*MESH_FACENORMAL 0\t0.000000\t0.000000\t0.000000\n"));
}

TEST(HostBoundary, NegativeCountsAreWrittenAsReturnedWithNothingListed) {
  msModel model = TwoMeshes();
  HostFaults faults;
  faults.materialCount[&model] = -2;
  faults.vertexCount[&model.meshes[0]] = -3;
  faults.triangleCount[&model.meshes[0]] = -1;
  const std::string text = Export(model);
  hardening::AseCheckOptions options;
  options.countsMatchEntries = false;
  options.cornersNameVertices = false;
  EXPECT_EQ(hardening::CheckAseStructure(text, options), "");
  EXPECT_TRUE(Has(text, "\t\t*NUMSUBMTLS -2\n\t}\n"));
  EXPECT_TRUE(Has(text,
                  "\t\t*MESH_NUMVERTEX -3\n\t\t*MESH_NUMFACES -1\n"
                  "\t\t*MESH_VERTEX_LIST {\n\t\t}\n\t\t*MESH_FACE_LIST {\n\t\t}\n"));
  EXPECT_TRUE(Has(text, "\t\t*MESH_NUMTVERTEX -3\n\t\t*MESH_TVERTLIST {\n\t\t}\n"));
}

TEST(HostBoundary, NullModelAndMeshAnswerEveryCallSafely) {
  // Every call the writers make, on null handles, with garbage in the
  // outputs beforehand.
  char text[MS_MAX_PATH];
  std::memset(text, 'x', sizeof text);
  msModel_GetComment(nullptr, text, MS_MAX_COMMENT);
  EXPECT_EQ(text[0], '\0');
  std::memset(text, 'x', sizeof text);
  msMesh_GetName(msModel_GetMeshAt(nullptr, 0), text, MS_MAX_NAME);
  EXPECT_EQ(text[0], '\0');
  float values[4] = {9, 9, 9, 9};
  msMesh_GetVertexNormalAt(nullptr, 65535, values);
  EXPECT_EQ(values[0] + values[1] + values[2], 0.0f);
  msVertex_GetVertex(msMesh_GetVertexAt(nullptr, -1), values);
  EXPECT_EQ(values[0] + values[1] + values[2], 0.0f);
  unsigned short corners[3] = {7, 7, 7};
  msTriangle_GetVertexIndices(msMesh_GetTriangleAt(nullptr, 0), corners);
  EXPECT_EQ(corners[0] + corners[1] + corners[2], 0);
  EXPECT_EQ(msModel_GetMeshCount(nullptr), 0);
  EXPECT_EQ(msMesh_GetVertexCount(nullptr), 0);
  EXPECT_EQ(msMesh_GetMaterialIndex(nullptr), -1);
  EXPECT_EQ(msVertex_GetBoneIndex(nullptr), -1);
  EXPECT_EQ(msMaterial_GetShininess(msModel_GetMaterialAt(nullptr, 0)), 0.0f);
}

}  // namespace
