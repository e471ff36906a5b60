// When Qhull fails on a solid part, the warning says so, and does not call
// the part flat. Qhull is made to fail through the linker's --wrap.
#include <gtest/gtest.h>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <string>
#include <vector>

#include "CollisionBuild.h"
#include "Shapes.h"

namespace {
bool qhullFails = false;
}  // namespace

// Qhull runs, so that its state is whole when it is freed, and then reports
// an error while `qhullFails` is set.
extern "C" int __real_qh_new_qhull(qhT* qh, int dim, int numpoints, coordT* points, boolT ismalloc,
                                   char* qhull_cmd, FILE* outfile, FILE* errfile);
extern "C" int __wrap_qh_new_qhull(qhT* qh, int dim, int numpoints, coordT* points, boolT ismalloc,
                                   char* qhull_cmd, FILE* outfile, FILE* errfile) {
  const int code =
      __real_qh_new_qhull(qh, dim, numpoints, points, ismalloc, qhull_cmd, outfile, errfile);
  return qhullFails ? qh_ERRqhull : code;
}

namespace {

using collision::BuildCollision;
using collision::CollisionKind;

TEST(QhullFailure, IsToldAsQhullsAndNotAsAFlatPart) {
  qhullFails = true;
  msModel model;
  model.meshes.push_back(shapes::BoxMesh("Crate", {0, 0, 0}, {1, 1, 1}));
  EXPECT_EQ(BuildCollision(model, CollisionKind::kConvexEach, 32).warnings,
            std::vector<std::string>{
                "Qhull could not make a hull of the vertices of Crate: no collision made for it"});
  EXPECT_EQ(BuildCollision(model, CollisionKind::kConvex, 32).warnings,
            std::vector<std::string>{
                "Qhull could not make a hull of the render vertices: no collision added"});
  EXPECT_EQ(model.meshes.size(), 1u);
  // The box needs no Qhull.
  EXPECT_TRUE(BuildCollision(model, CollisionKind::kBox, 32).warnings.empty());
  EXPECT_EQ(model.meshes.size(), 2u);
  qhullFails = false;
  msModel again;
  again.meshes.push_back(shapes::BoxMesh("Crate", {0, 0, 0}, {1, 1, 1}));
  EXPECT_TRUE(BuildCollision(again, CollisionKind::kConvex, 32).warnings.empty());
  EXPECT_EQ(again.meshes.size(), 2u);
}

}  // namespace
