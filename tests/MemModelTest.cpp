// The in-memory host library: truncated texts, null handles, out-of-range
// indices; and the faults that the test-only wrapper adds to it.
#include <gtest/gtest.h>

#include <cstring>

#include "HostWrapper.h"
#include "MemModel.h"

namespace {

// The capacity passed to a getter counts the terminator, so 32 leaves room for 31 characters of
// the 40-character name.
TEST(MemModel, TextsAreTruncatedToTheCapacityAndTerminated) {
  msModel model;
  msMesh mesh;
  mesh.name = std::string(40, 'n');
  model.meshes.push_back(mesh);
  model.comment = "comment";
  char buffer[32];
  // Filled with a nonzero byte, so that a terminator found later must have been written by the
  // call.
  std::memset(buffer, '#', sizeof buffer);
  msMesh_GetName(msModel_GetMeshAt(&model, 0), buffer, 32);
  EXPECT_EQ(std::string(buffer), std::string(31, 'n'));

  char small[4];
  std::memset(small, '#', sizeof small);
  msModel_GetComment(&model, small, 4);
  EXPECT_EQ(std::string(small), "com");

  // With room for one byte, the terminator takes it and no text is left.
  char one[1] = {'#'};
  msModel_GetComment(&model, one, 1);
  EXPECT_EQ(one[0], '\0');
}

TEST(HostWrapper, UnterminatedTextsFillTheWholeBuffer) {
  msMaterial material;
  material.name = std::string(32, 'm');
  // One byte more than the capacity passed below: the last '#' shows whether the call writes past
  // its limit.
  char buffer[33];
  std::memset(buffer, '#', sizeof buffer);
  {
    testing_support::HostFaults faults;
    faults.unterminatedTexts = true;
    msMaterial_GetName(&material, buffer, 32);
  }
  // The length is explicit because no terminator was written; reading up to one would run off the
  // array.
  EXPECT_EQ(std::string(buffer, 32), std::string(32, 'm'));
  EXPECT_EQ(buffer[32], '#');
}

TEST(MemModel, OutOfRangeIndicesAndNullHandlesAnswerSafely) {
  msModel model;
  model.meshes.resize(1);
  model.meshes[0].vertices.resize(2);
  model.materials.resize(1);
  EXPECT_EQ(msModel_GetMeshAt(&model, 1), nullptr);
  EXPECT_EQ(msModel_GetMeshAt(&model, -1), nullptr);
  EXPECT_EQ(msModel_GetMaterialAt(&model, 5), nullptr);
  MeshHandle mesh = msModel_GetMeshAt(&model, 0);
  // Two vertices make 2 the first index past the end; with no triangles, even 0 is out of range.
  EXPECT_EQ(msMesh_GetVertexAt(mesh, 2), nullptr);
  EXPECT_EQ(msMesh_GetTriangleAt(mesh, 0), nullptr);

  // Starts nonzero, so that a zero read back shows the output was written.
  float floats[4] = {9, 9, 9, 9};
  msMesh_GetVertexNormalAt(mesh, 65535, floats);
  EXPECT_EQ(floats[0], 0.0f);
  EXPECT_EQ(floats[2], 0.0f);
  msVertex_GetVertex(nullptr, floats);
  EXPECT_EQ(floats[1], 0.0f);
  unsigned short corners[3] = {7, 7, 7};
  msTriangle_GetVertexIndices(nullptr, corners);
  // Unsigned values cannot cancel out, so a sum of 0 means all three are 0.
  EXPECT_EQ(corners[0] + corners[1] + corners[2], 0);
  char name[8] = "garbage";
  msMesh_GetName(nullptr, name, 8);
  EXPECT_EQ(name[0], '\0');
  msMaterial_GetDiffuse(nullptr, floats);
  EXPECT_EQ(floats[3], 0.0f);
  EXPECT_EQ(msModel_GetMeshCount(nullptr), 0);
  EXPECT_EQ(msMesh_GetVertexCount(nullptr), 0);
  EXPECT_EQ(msVertex_GetBoneIndex(nullptr), -1);
  EXPECT_EQ(msTriangle_GetSmoothingGroup(nullptr), 0);
}

}  // namespace
