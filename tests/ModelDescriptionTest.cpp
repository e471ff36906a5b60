// The model description loader: what it builds, and how it refuses bad input.
#include <gtest/gtest.h>

#include "MemModel.h"
#include "ModelDescription.h"

namespace {

// Both lists pair a filled entry with an empty object, so given values and defaults are checked in
// one parse.
TEST(ModelDescription, BuildsEveryFieldAndItsDefaults) {
  // The entries lean on each other: materialIndex 1 is valid only because the empty second
  // material brings the count to two, and corners 0, 1, 2 need the two empty vertices after the
  // first. Removing any of them turns this into a refused description.
  const char* text = R"({
    "comment": "c", "fileName": "f.model", "totalFrames": 12, "boneCount": 2,
    "materials": [
      { "name": "Steel", "ambient": [0.2, 0.4, 0.6], "diffuse": [1, 0.5, 0.25, 0.5],
        "shininess": 64, "transparency": 0.5, "diffuseTexture": "steel.tga" },
      {} ],
    "meshes": [
      { "name": "Hull", "materialIndex": 1,
        "vertices": [ { "position": [1, 2, 3], "uv": [0.25, 0.75], "bone": 1, "normal": [0, 0, 2] },
                      {}, {} ],
        "triangles": [ { "corners": [0, 1, 2], "smoothingGroup": 255 } ] },
      {} ]
  })";
  std::string error;
  ModelHandle model = memhost::ParseModelDescription(text, error);
  // The handle is dereferenced from here on, so a null one has to end the test; the loader's
  // message is printed with the failure.
  ASSERT_NE(model, nullptr) << error;
  EXPECT_EQ(model->comment, "c");
  EXPECT_EQ(model->fileName, "f.model");
  EXPECT_EQ(model->totalFrames, 12);
  EXPECT_EQ(model->boneCount, 2);
  ASSERT_EQ(model->materials.size(), 2u);
  const msMaterial& steel = model->materials[0];
  EXPECT_EQ(steel.name, "Steel");
  EXPECT_EQ(steel.ambient[1], 0.4f);
  EXPECT_EQ(steel.ambient[3], 1.0f);  // alpha defaults to 1
  // Diffuse was given four numbers, so its last one replaces the default alpha that the
  // three-number ambient keeps.
  EXPECT_EQ(steel.diffuse[3], 0.5f);
  EXPECT_EQ(steel.specular[0], 0.0f);
  EXPECT_EQ(steel.shininess, 64.0f);
  EXPECT_EQ(steel.transparency, 0.5f);
  EXPECT_EQ(steel.diffuseTexture, "steel.tga");
  const msMaterial& plain = model->materials[1];
  EXPECT_EQ(plain.name, "");
  EXPECT_EQ(plain.transparency, 1.0f);
  EXPECT_EQ(plain.ambient[3], 1.0f);
  ASSERT_EQ(model->meshes.size(), 2u);
  const msMesh& hull = model->meshes[0];
  EXPECT_EQ(hull.name, "Hull");
  EXPECT_EQ(hull.materialIndex, 1);
  ASSERT_EQ(hull.vertices.size(), 3u);
  EXPECT_EQ(hull.vertices[0].position[2], 3.0f);
  EXPECT_EQ(hull.vertices[0].texCoords[1], 0.75f);
  EXPECT_EQ(hull.vertices[0].boneIndex, 1);
  // The normal comes back as written, with length 2: the loader does not normalise it.
  EXPECT_EQ(hull.vertices[0].normal[2], 2.0f);
  // An absent bone reads as -1, not 0, since 0 would be a usable index. The second mesh's
  // materialIndex below follows the same rule.
  EXPECT_EQ(hull.vertices[1].boneIndex, -1);
  ASSERT_EQ(hull.triangles.size(), 1u);
  EXPECT_EQ(hull.triangles[0].corners[2], 2);
  EXPECT_EQ(hull.triangles[0].smoothingGroup, 255);
  EXPECT_EQ(model->meshes[1].materialIndex, -1);
  EXPECT_TRUE(model->meshes[1].vertices.empty());
  // The caller owns the returned handle and gives it back through msModel_Destroy.
  msModel_Destroy(model);
}

TEST(ModelDescription, NumbersAreHeldInSinglePrecision) {
  std::string error;
  // The third number lies just under the largest finite float, about 3.40282347e38, so it must be
  // accepted; 1e39 in the table of bad inputs is refused.
  ModelHandle model = memhost::ParseModelDescription(
      R"({"meshes": [{"vertices": [{"position": [0.1, 123456.789, 3.4028234e38]}]}]})", error);
  ASSERT_NE(model, nullptr) << error;
  EXPECT_EQ(model->meshes[0].vertices[0].position[0], 0.1f);
  // Floats of this size are 1/128 apart, so the stored value is 123456.7890625. The f suffix
  // rounds the expected literal the same way; a double literal would not compare equal.
  EXPECT_EQ(model->meshes[0].vertices[0].position[1], 123456.789f);
  msModel_Destroy(model);
}

// One refused description and its whole message. Apart from faults of the entire text, a message
// starts with the path to the faulty value, with indices from zero.
struct BadInput {
  const char* text;
  const char* error;
};

// Some rows also fix which check speaks first. Corner 65536 in a mesh of one vertex is reported
// against 0..65535, not against the vertex count, while 7 passes that range and fails against its
// own mesh's 6 vertices. A fraction such as 1.5 is a wrong type, but 3000000000 is an integer out
// of range. In the malformed rows the column counts from one: the 12 characters of the first put
// the end of input at column 13, and 26 is the last character of the unexpected "fileName".
const BadInput kBadInputs[] = {
    {"[]", "expected an object at the top, got an array"},
    {R"({"meshes": [{"name": 3}]})", "meshes[0].name: expected a string, got a number"},
    {R"({"colour": 1})", "colour: unknown key"},
    {R"({"meshes": [{"vertices": [{"uvw": [1, 2]}]}]})", "meshes[0].vertices[0].uvw: unknown key"},
    {R"({"totalFrames": 1.5})", "totalFrames: expected an integer, got a number"},
    {R"({"totalFrames": "12"})", "totalFrames: expected an integer, got a string"},
    {R"({"boneCount": 3000000000})", "boneCount: 3000000000 is outside -2147483648..2147483647"},
    {R"({"materials": {}})", "materials: expected an array, got an object"},
    {R"({"materials": [7]})", "materials[0]: expected an object, got a number"},
    {R"({"materials": [{"ambient": [1, 2]}]})",
     "materials[0].ambient: expected 3 or 4 numbers, got 2"},
    {R"({"materials": [{"diffuse": [1, 2, "3"]}]})",
     "materials[0].diffuse[2]: expected a number, got a string"},
    {R"({"materials": [{"shininess": 1e39}]})",
     "materials[0].shininess: 1e+39 is outside single-precision range"},
    {R"({"meshes": [{"vertices": [{"position": [0, -1e300, 0]}]}]})",
     "meshes[0].vertices[0].position[1]: -1e+300 is outside single-precision range"},
    {R"({"meshes": [{"vertices": [{"position": [0, 0]}]}]})",
     "meshes[0].vertices[0].position: expected 3 numbers, got 2"},
    {R"({"meshes": [{"vertices": [{"bone": null}]}]})",
     "meshes[0].vertices[0].bone: expected an integer, got null"},
    {R"({"meshes": [{"triangles": [{}]}]})", "meshes[0].triangles[0].corners: missing"},
    {R"({"meshes": [{"vertices": [{}, {}], "triangles": [{"corners": [0, 1]}]}]})",
     "meshes[0].triangles[0].corners: expected 3 vertex indices, got 2"},
    {R"({"meshes": [{}, {"vertices": [{}, {}, {}, {}, {}, {}],
         "triangles": [{"corners": [0, 1, 2]}, {"corners": [0, 1, 2]}, {"corners": [0, 1, 2]},
                       {"corners": [0, 1, 2]}, {"corners": [0, 1, 7]}]}]})",
     "meshes[1].triangles[4].corners[2]: 7 is not below the mesh's 6 vertices"},
    {R"({"meshes": [{"vertices": [{}], "triangles": [{"corners": [0, -1, 0]}]}]})",
     "meshes[0].triangles[0].corners[1]: -1 is outside 0..65535"},
    {R"({"meshes": [{"vertices": [{}], "triangles": [{"corners": [0, 65536, 0]}]}]})",
     "meshes[0].triangles[0].corners[1]: 65536 is outside 0..65535"},
    {R"({"meshes": [{"vertices": [{}], "triangles": [{"corners": [0, 0, 0], "smoothingGroup": 256}]}]})",
     "meshes[0].triangles[0].smoothingGroup: 256 is outside 0..255"},
    {R"({"meshes": [{"vertices": [{}], "triangles": [{"corners": [0, 0, 0], "smoothingGroup": -1}]}]})",
     "meshes[0].triangles[0].smoothingGroup: -1 is outside 0..255"},
    {R"({"meshes": [{"vertices": [{}], "triangles": [{"corners": [0, 0, true]}]}]})",
     "meshes[0].triangles[0].corners[2]: expected an integer, got a boolean"},
    {R"({"meshes": [)",
     "malformed JSON: parse error at line 1, column 13: syntax error while parsing value - "
     "unexpected end of input; expected '[', '{', or a literal"},
    {R"({"comment": "a" "fileName": "b"})",
     "malformed JSON: parse error at line 1, column 26: syntax error while parsing object - "
     "unexpected string literal; expected '}'"},
};

TEST(ModelDescription, BadInputsNameTheFault) {
  for (const BadInput& bad : kBadInputs) {
    // A fresh string for each row, so a message left by the row before cannot satisfy this one.
    std::string error;
    ModelHandle model = memhost::ParseModelDescription(bad.text, error);
    EXPECT_EQ(model, nullptr) << bad.text;
    EXPECT_EQ(error, bad.error) << bad.text;
    // Reached with a model only when a bad input was accepted; the expectations above do not stop
    // the loop, so the model still has to be released.
    if (model != nullptr) msModel_Destroy(model);
  }
}

// A NUL would end the text where the host reads it, and a material index
// must name a material the file holds (its default one when the model has
// none).
TEST(ModelDescription, NulsAndMaterialIndicesOutsideTheMaterialsAreRefused) {
  struct Case {
    const char* text;
    const char* error;  // "" when the description is taken
  };
  const Case cases[] = {
      {R"({"meshes": [{"name": "MCDBX\u0000rest"}]})",
       "meshes[0].name: a NUL character cannot be written in the file"},
      {R"({"comment": "a\u0000"})", "comment: a NUL character cannot be written in the file"},
      {R"({"fileName": "\u0000"})", "fileName: a NUL character cannot be written in the file"},
      {R"({"materials": [{}, {"name": "steel\u0000"}]})",
       "materials[1].name: a NUL character cannot be written in the file"},
      {R"({"materials": [{"diffuseTexture": "a\u0000.png"}]})",
       "materials[0].diffuseTexture: a NUL character cannot be written in the file"},
      {R"({"materials": [{}], "meshes": [{"materialIndex": 2147483647}]})",
       "meshes[0].materialIndex: 2147483647 is neither -1 nor below the model's 1 material"},
      {R"({"materials": [{}, {}], "meshes": [{}, {"materialIndex": 2}]})",
       "meshes[1].materialIndex: 2 is neither -1 nor below the model's 2 materials"},
      {R"({"materials": [{}], "meshes": [{"materialIndex": -2}]})",
       "meshes[0].materialIndex: -2 is neither -1 nor below the model's 1 material"},
      {R"({"meshes": [{"materialIndex": 1}]})",
       "meshes[0].materialIndex: 1 is neither -1 nor 0 (the model has no materials)"},
      {R"({"meshes": [{"materialIndex": -2147483648}]})",
       "meshes[0].materialIndex: -2147483648 is neither -1 nor 0 (the model has no materials)"},
      // Taken: no material, the last material, and the default material of
      // a model without materials.
      {R"({"materials": [{}, {}], "meshes": [{"materialIndex": -1}, {"materialIndex": 1}]})", ""},
      {R"({"meshes": [{"materialIndex": 0}, {"materialIndex": -1}, {}]})", ""},
      {R"({"meshes": [{"name": "MCDBX rest"}], "comment": "\u0001"})", ""},
      // A collision mesh's faces are written without its material.
      {R"({"materials": [{}], "meshes": [{"name": "MCDSP_Ball", "materialIndex": 7}]})", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    ModelHandle model = memhost::ParseModelDescription(c.text, error);
    EXPECT_EQ(error, c.error) << c.text;
    // The right side is true for rows that expect a message, so a handle must be null exactly when
    // an error is expected.
    EXPECT_EQ(model == nullptr, c.error[0] != '\0') << c.text;
    if (model != nullptr) msModel_Destroy(model);
  }
}

TEST(ModelDescription, DeepNestingIsRefusedBeforeItCanExhaustTheStack) {
  // The brackets balance, so the text is well-formed JSON and only its depth can stop the parse.
  // An array is also the wrong type for a comment, yet the depth is what gets reported, so the
  // limit acts before the fields are looked at.
  const std::string deep =
      "{\"comment\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  std::string error;
  EXPECT_EQ(memhost::ParseModelDescription(deep, error), nullptr);
  EXPECT_EQ(error, "nested deeper than 16 levels");
}

TEST(ModelDescription, FilesThatCannotBeReadSayWhy) {
  // One string serves all three calls, so each failure must replace the earlier message, not add
  // to it.
  std::string error;
  EXPECT_EQ(memhost::LoadModelDescription("/nonexistent/model.json", error), nullptr);
  EXPECT_EQ(error, "No such file or directory");
  // A folder exists, so the reason has to differ from that of a missing path.
  EXPECT_EQ(memhost::LoadModelDescription("/", error), nullptr);
  EXPECT_EQ(error, "Is a directory");
  // /dev/null opens without error and yields no bytes, which is reported as an empty file, not as
  // malformed JSON.
  EXPECT_EQ(memhost::LoadModelDescription("/dev/null", error), nullptr);
  EXPECT_EQ(error, "the file is empty");
}

}  // namespace
