// The preview's legend line and the sample of faces that keeps large models
// quick.
#include <gtest/gtest.h>

#include <vector>

#include "Preview.h"

namespace {

TEST(PreviewLegend, CountsAndTheSample) {
  preview::AseScene scene;
  scene.materialCount = 1;
  scene.renderObject.vertices.assign(3, preview::ScenePoint{0, 0, 0});
  scene.renderObject.faces.assign(1, preview::SceneFace{{0, 1, 2}, 0, 0});
  scene.collisionObjects.resize(1);
  preview::PreviewOptions options;
  EXPECT_EQ(preview::LegendText(scene, options),
            "3 vertices, 1 face, 1 material, 1 collision object");

  // Swaps the singular and plural cases: one vertex, several faces and collision objects, and zero
  // materials, which takes the plural.
  scene.renderObject.vertices.resize(1);
  scene.renderObject.faces.assign(5, preview::SceneFace{{0, 0, 0}, 0, 0});
  scene.materialCount = 0;
  scene.collisionObjects.resize(2);
  // A limit equal to the face count still draws every face, so the legend mentions no sample; one
  // less adds the note.
  options.faceLimit = 5;
  EXPECT_EQ(preview::LegendText(scene, options),
            "1 vertex, 5 faces, 0 materials, 2 collision objects");
  options.faceLimit = 4;
  EXPECT_EQ(
      preview::LegendText(scene, options),
      "1 vertex, 5 faces, 0 materials, 2 collision objects; a uniform sample of 4 faces drawn");
}

TEST(PreviewLegend, TheSampleSpreadsOverAllFaces) {
  EXPECT_EQ(preview::SampleFaces(4, 10), (std::vector<size_t>{0, 1, 2, 3}));
  // Matches i * 10 / 4 rounded down: 0, 2.5, 5 and 7.5 become 0, 2, 5 and 7.
  EXPECT_EQ(preview::SampleFaces(10, 4), (std::vector<size_t>{0, 2, 5, 7}));
  // 1001 is just above the sample size, so its steps may be 1 or 2 faces wide.
  for (const size_t count : {1001u, 1000000u, 3000017u}) {
    const std::vector<size_t> sample = preview::SampleFaces(count, 1000);
    ASSERT_EQ(sample.size(), 1000u);
    for (size_t i = 1; i < sample.size(); ++i) {
      ASSERT_LT(sample[i - 1], sample[i]);
      // Even steps: no gap more than one face wider than the mean.
      ASSERT_LE(sample[i] - sample[i - 1], count / 1000 + 1);
    }
    EXPECT_EQ(sample.front(), 0u);
    // The sample must reach the end of the list too: for 1001 faces, the last index is at least
    // 999.
    EXPECT_GE(sample.back(), count - count / 1000 - 1);
    EXPECT_LT(sample.back(), count);
  }
}

}  // namespace
