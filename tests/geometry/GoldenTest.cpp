// Whole files: each model description in tests/golden exports to exactly the
// bytes of the .ase file beside it.
#include <gtest/gtest.h>

#include "ExportText.h"

namespace geometry_tests {
namespace {

// The parameter is the base name that a model description and its expected export share, so one
// test body serves each pair.
class GoldenFile : public testing::TestWithParam<const char*> {};

TEST_P(GoldenFile, ExportMatchesByteForByte) {
  const std::string name = GetParam();
  const std::string expected = ReadGoldenFile(name + ".ase");
  // Stops before any export, so an empty expectation can never be matched by an empty result.
  ASSERT_FALSE(expected.empty()) << "no expected file " << name << ".ase";
  ModelHandle model = LoadGoldenModel(name + ".json");
  ASSERT_NE(model, nullptr);
  std::string actual;
  ASSERT_TRUE(ExportToText(model, actual)) << actual;
  // Yields text only when the two differ.
  const std::string difference = FirstDifference(expected, actual);
  EXPECT_TRUE(difference.empty()) << name << ".ase: " << difference;
}

INSTANTIATE_TEST_SUITE_P(Models, GoldenFile,
                         testing::Values("no_materials", "three_materials", "road",
                                         "bones_and_edges", "all_collision"),
                         [](const testing::TestParamInfo<const char*>& test) {
                           // Becomes the test name's suffix, where GoogleTest allows only letters,
                           // digits and underscores.
                           return std::string(test.param);
                         });

}  // namespace
}  // namespace geometry_tests
