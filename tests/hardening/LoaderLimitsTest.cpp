// The model description loader at its limits: the largest single-precision
// numbers, and long arrays of objects, which once took time quadratic in
// their length.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "MemModel.h"
#include "ModelDescription.h"

namespace {

TEST(LoaderLimits, NumbersThatRoundToTheLargestFloatAreAccepted) {
  struct Case {
    const char* number;
    bool accepted;
    float expected;     // when accepted
    const char* shown;  // the number in the error, when refused
  };
  // FLT_MAX = (2 - 2^-23) * 2^127 = 3.4028234663852886e38; the half-way point
  // to 2^128 is FLT_MAX + 2^103 = 3.4028235677973366e38.
  const Case cases[] = {
      {"3.40282347e38", true, FLT_MAX, nullptr},
      {"-3.4028235e38", true, -FLT_MAX, nullptr},
      {"3.4028235677973e38", true, FLT_MAX, nullptr},
      {"1e-50", true, 0.0f, nullptr},  // underflows to zero
      {"3.4028235677973366e38", false, 0.0f, "3.4028235677973366e+38"},
      {"-3.5e38", false, 0.0f, "-3.5e+38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const std::string text = std::string(R"({"materials": [{"shininess": )") + c.number + "}]}";
    std::string error;
    ModelHandle model = memhost::ParseModelDescription(text, error);
    if (c.accepted) {
      ASSERT_NE(model, nullptr) << error;
      EXPECT_EQ(msMaterial_GetShininess(msModel_GetMaterialAt(model, 0)), c.expected);
      msModel_Destroy(model);
    } else {
      EXPECT_EQ(model, nullptr);
      EXPECT_EQ(error, std::string("materials[0].shininess: ") + c.shown +
                           " is outside single-precision range");
    }
  }
}

TEST(LoaderLimits, LongArraysOfObjectsLoadInOnePass) {
  // 400,000 vertices: the old depth check scanned the parent array at every
  // closing object, so this took minutes (and hours under the sanitizers).
  constexpr int kVertices = 400000;
  std::string text = R"({"meshes": [{"name": "Big", "vertices": [)";
  for (int j = 0; j < kVertices; ++j) text += j == 0 ? "{}" : ",{}";
  text += R"(], "triangles": [{"corners": [0, 1, 65535]}]}]})";
  std::string error;
  ModelHandle model = memhost::ParseModelDescription(text, error);
  ASSERT_NE(model, nullptr) << error;
  EXPECT_EQ(msMesh_GetVertexCount(msModel_GetMeshAt(model, 0)), kVertices);
  msModel_Destroy(model);
}

}  // namespace
