// The triangle budget: the render meshes of an in-memory model reduced with
// meshoptimizer's simplifier, to at most a number of triangles or until the
// simplifier's estimate of the change of shape would pass a bound, whichever
// comes first.
#ifndef SIMPLIFY_SIMPLIFY_H
#define SIMPLIFY_SIMPLIFY_H

#include "MemModel.h"

namespace simplify {

// The bound on the simplifier's estimate when only a triangle count is asked
// for: one hundredth of the model's size.
constexpr double kDefaultMaxError = 0.01;

struct Budget {
  long long maxTriangles = -1;  // over all render meshes; -1 for no bound on the count
  // The bound on the simplifier's estimate of how far the surface moves, as
  // a fraction of the model's size (the largest side of the box around its
  // render vertices), in (0, 1]. The distance measured can be larger.
  double maxError = kDefaultMaxError;
  // The most vertices one mesh may hold when written back: the host's
  // corner indices are 16-bit.
  size_t maxMeshVertices = 65536;
};

// The positions of the reduced surface that hold several vertices, by what
// splits them there: these the simplifier keeps on their seam, so they hold
// the count up. A position split in more than one way counts under each.
struct SeamVertices {
  long long positions = 0;        // distinct positions of the reduced surface
  long long onSeams = 0;          // of them, those split in any way
  long long materialBorders = 0;  // where meshes of different materials (or names) meet
  long long hardEdges = 0;        // smoothing-group borders
  long long uvSeams = 0;          // texture coordinates split within one group
};

struct Outcome {
  long long trianglesBefore = 0;  // of the render meshes
  long long trianglesAfter = 0;
  // The simplifier's own estimate of its error, as a fraction of the
  // model's size: the bound it keeps to, which the surface's true change can
  // pass.
  double errorReached = 0.0;
  // The largest distance between the surfaces before and after (see
  // LargestDistance, sampled both ways), as a fraction of the model's size.
  double distanceMeasured = 0.0;
  SeamVertices seams;     // of what was simplified; zero when nothing was
  int meshesEmptied = 0;  // families of render meshes left without a triangle, and removed
  // maxTriangles was given and trianglesAfter is above it: the error bound,
  // or the borders and seams kept, stopped the simplifier first.
  bool countMissed = false;
};

// Reduces the render meshes of `model` within `budget`. Collision meshes
// (the export's own name test) are never touched. All render meshes are
// simplified together, as one surface, so the error is alike everywhere and
// the budget goes where the shape needs it least. Meshes of one name and one
// material (the pieces the import cuts a large mesh into) are joined where
// they share a vertex's position, texture coordinates and smoothing group,
// so the cut between them holds nothing; each such family is written back
// as one mesh, or as pieces of at most `budget.maxMeshVertices` vertices
// where it needs more, in the place of its first mesh.
//
// What keeps its shape: the border between two families (a material border)
// and every other place where one position has several vertices, which is
// where texture coordinates or normals split (a UV seam, a hard edge): the
// simplifier moves such vertices only along their seam, on both sides
// alike, so seams stay closed. Triangles of different smoothing groups never
// share a vertex in what is simplified, so a smoothing-group border is such
// a seam too. Open borders stay open.
//
// No vertex is made or moved: the meshes keep a subset of their own vertices
// (with their texture coordinates, normals and bones) and triangles between
// them, each with the smoothing group of the triangle it came from; where
// vertices of one family and group share a position and texture
// coordinates, the first of them stands for all. A family of one mesh keeps
// its vertices' order. Unused vertices are dropped; a render mesh
// left without a triangle is removed.
// A mesh whose corners index outside its vertices is left as it is.
Outcome SimplifyRenderMeshes(msModel& model, const Budget& budget);

}  // namespace simplify

#endif  // SIMPLIFY_SIMPLIFY_H
