// The import's join on meshes whose corners are vertices of their own, as
// STL files give them: what it joins, and the largest block it takes, seen
// by this program's own operator new (which is why these tests are a
// program of their own).
#include <assimp/mesh.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "VertexJoin.h"

namespace {

// The largest block asked of operator new while `watching` is set.
bool watching = false;
size_t largestBlock = 0;

void* Allocate(size_t size) {
  if (watching && size > largestBlock) largestBlock = size;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocateOrNull(size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// Every form without an alignment, so that each block is freed by the
// family that made it, under a sanitizer's allocator as well.
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

using sceneimport::JoinedMesh;
using sceneimport::JoinVertices;

// A library mesh of `count` triangles, each with corners of its own: the
// positions and normals of corner c come from `place(c)` and `normal(c)`.
template <typename Place, typename Normal>
std::unique_ptr<aiMesh> OwnCornerMesh(unsigned count, Place place, Normal normal) {
  auto mesh = std::make_unique<aiMesh>();
  mesh->mNumVertices = 3 * count;
  mesh->mVertices = new aiVector3D[3 * count];
  mesh->mNormals = new aiVector3D[3 * count];
  for (unsigned c = 0; c < 3 * count; ++c) {
    mesh->mVertices[c] = place(c);
    mesh->mNormals[c] = normal(c);
  }
  mesh->mNumFaces = count;
  mesh->mFaces = new aiFace[count];
  for (unsigned f = 0; f < count; ++f) {
    mesh->mFaces[f].mNumIndices = 3;
    mesh->mFaces[f].mIndices = new unsigned[3]{3 * f, 3 * f + 1, 3 * f + 2};
  }
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  return mesh;
}

// 2 n² triangles of a grid of n by n squares, each with its own corners and
// a normal of its own, so that some six corners of different normals stand
// at each place; then the same triangles again, corner for corner.
std::unique_ptr<aiMesh> GridTwice(unsigned n) {
  const unsigned half = 2 * n * n;
  const auto grid = [n, half](unsigned c) {
    const unsigned t = (c / 3) % half;
    const unsigned square = t / 2, k = c % 3;
    unsigned x = square % n, y = square / n;
    // The first triangle of a square (x,y) (x+1,y) (x+1,y+1), the second
    // (x,y) (x+1,y+1) (x,y+1).
    if (t % 2 == 0) {
      x += k > 0;
      y += k > 1;
    } else {
      x += k == 1;
      y += k > 0;
    }
    return aiVector3D(static_cast<float>(x), static_cast<float>(y), 0.0f);
  };
  const auto facet = [half](unsigned c) {
    const unsigned t = (c / 3) % half;
    return aiVector3D(static_cast<float>(t % 1000) * 1e-3f, 0.0f, 1.0f);
  };
  return OwnCornerMesh(2 * half, grid, facet);
}

TEST(JoinMemory, CornersOfTheirOwnTakeNoBlockOfMoreThanEightBytesEach) {
  const unsigned n = 256;
  const auto mesh = GridTwice(n);
  const size_t corners = mesh->mNumVertices;
  largestBlock = 0;
  watching = true;
  const JoinedMesh joined = JoinVertices(*mesh, {});
  watching = false;
  // Each corner of the second grid joins its twin in the first; no two
  // corners of the first share a normal where they share a place.
  ASSERT_EQ(joined.sources.size(), corners / 2);
  for (uint32_t v = 0; v < corners / 2; ++v) ASSERT_EQ(joined.sources[v], v) << v;
  ASSERT_EQ(joined.corners.size(), corners);
  for (uint32_t c = 0; c < corners; ++c) {
    ASSERT_EQ(joined.corners[c], c % (corners / 2)) << c;
  }
  EXPECT_LE(largestBlock, 8 * corners);
}

// Corners of their own that share no place: the table of places fills up
// and grows while the join goes on, and a corner at the end still finds the
// first one it matches.
TEST(JoinMemory, ATableOfPlacesThatFillsUpGrowsAndStillFindsEveryPlace) {
  constexpr unsigned count = 40000;
  const auto place = [](unsigned c) {
    // The last corner at the first one's place; each other at one of its own.
    const unsigned at = c == 3 * count - 1 ? 0 : c;
    return aiVector3D(static_cast<float>(at % 1000), static_cast<float>(at / 1000), 0.5f);
  };
  const auto up = [](unsigned) { return aiVector3D(0, 0, 1); };
  const auto mesh = OwnCornerMesh(count, place, up);
  const JoinedMesh joined = JoinVertices(*mesh, {});
  ASSERT_EQ(joined.sources.size(), 3 * count - 1);
  for (uint32_t v = 0; v + 1 < 3 * count; ++v) ASSERT_EQ(joined.sources[v], v) << v;
  for (uint32_t c = 0; c + 1 < 3 * count; ++c) ASSERT_EQ(joined.corners[c], c) << c;
  EXPECT_EQ(joined.corners[3 * count - 1], 0u);
}

}  // namespace
