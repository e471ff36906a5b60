// The geometry of the merged and collision objects: which meshes count as
// collision shapes, how every list is numbered across meshes, wide corner
// indices, face normals and the axes of each kind of value.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ExportText.h"
#include "HostWrapper.h"
#include "MemModel.h"
#include "Sections.h"
#include "StringSink.h"
#include "support/TestSupport.h"

namespace geometry_tests {
namespace {

using Lines = std::vector<std::string>;

// Sets the position alone; the other fields keep what msVertex starts with. The wide corner test
// relies on that normal being zero.
msVertex Vertex(float x, float y, float z) {
  msVertex vertex;
  vertex.position[0] = x;
  vertex.position[1] = y;
  vertex.position[2] = z;
  return vertex;
}

msVertex VertexWithNormal(float x, float y, float z, float nx, float ny, float nz) {
  msVertex vertex = Vertex(x, y, z);
  vertex.normal[0] = nx;
  vertex.normal[1] = ny;
  vertex.normal[2] = nz;
  return vertex;
}

// Corners are unsigned 16-bit values, so 65535 is the highest vertex a triangle can name. The
// smoothing group is left as msTriangle starts it, which the expected face lines show as 0.
msTriangle Triangle(unsigned short a, unsigned short b, unsigned short c) {
  msTriangle triangle;
  triangle.corners[0] = a;
  triangle.corners[1] = b;
  triangle.corners[2] = c;
  return triangle;
}

// Gives the model away: ExportToText destroys it, so callers make it with new, never delete it,
// and may only compare handles into it afterwards. A failed export marks the test as failed but
// lets it go on, and the returned text is then the reason instead of a file.
std::string Export(msModel* model) {
  std::string text;
  EXPECT_TRUE(ExportToText(model, text)) << text;
  return text;
}

// The lines of `text` that begin with `prefix`, in file order.
Lines LinesStartingWith(const std::string& text, const std::string& prefix) {
  Lines found;
  for (const std::string& line : SplitLines(text)) {
    // The last character cut from each match is the line feed that SplitLines keeps, so expected
    // lines are written without it. This counts on each matching line ending in a feed.
    if (line.compare(0, prefix.size(), prefix) == 0)
      found.push_back(line.substr(0, line.size() - 1));
  }
  return found;
}

// --- Collision names ---------------------------------------------------------

struct NameCase {
  const char* name;
  bool collision;
};

// GoogleTest finds this function by the type of its argument and uses it to print the parameter;
// without it a failure would show the struct as raw bytes. The quotes make the empty name and the
// one with a leading space readable.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class CollisionName : public testing::TestWithParam<NameCase> {};

TEST_P(CollisionName, IsRecognisedByItsFirstFiveCharacters) {
  EXPECT_EQ(ase::IsCollisionMeshName(GetParam().name), GetParam().collision)
      << "name \"" << GetParam().name << "\"";
}

// Text after the fifth character is free, even a tab, while case counts and the prefix must open
// the name. The near misses are there to catch a check that looks at letters one by one: "MCDBP"
// joins the B of "MCDBX" to the P of "MCDSP", and "MCDSX" does the reverse, yet neither is a
// prefix of its own.
INSTANTIATE_TEST_SUITE_P(Names, CollisionName,
                         testing::Values(NameCase{"MCDBX", true}, NameCase{"MCDSP", true},
                                         NameCase{"MCDCY", true}, NameCase{"MCDCX", true},
                                         NameCase{"MCDBX_Hull", true}, NameCase{"MCDCX\tx", true},
                                         NameCase{"MCDB", false}, NameCase{"MCD", false},
                                         NameCase{"mcdbx", false}, NameCase{"McDBX", false},
                                         NameCase{"MCDBY", false}, NameCase{"MCDXX", false},
                                         NameCase{"MCDCZ", false}, NameCase{"MCDSX", false},
                                         NameCase{"MCDBP", false}, NameCase{"XMCDBX", false},
                                         NameCase{" MCDBX", false}, NameCase{"", false}));

// A name whose terminator is the last readable byte before an inaccessible
// page: reading one byte past the terminator would crash the test.
class GuardedName {
 public:
  GuardedName() {
    // Protection applies to whole pages, so the size has to be the system's own and cannot be
    // assumed.
    pageSize_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* pages =
        mmap(nullptr, 2 * pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    pages_ = pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
    // Closing the second page is what turns a read past the terminator into a crash. If it cannot
    // be closed, the mapping is given back and pages_ becomes null, so that Ready says false and
    // the destructor does not unmap a second time.
    if (pages_ != nullptr && mprotect(pages_ + pageSize_, pageSize_, PROT_NONE) != 0) {
      munmap(pages_, 2 * pageSize_);
      pages_ = nullptr;
    }
  }
  ~GuardedName() {
    if (pages_ != nullptr) munmap(pages_, 2 * pageSize_);
  }
  // A copy would hold the same pages_ and unmap it again when destroyed.
  GuardedName(const GuardedName&) = delete;
  GuardedName& operator=(const GuardedName&) = delete;

  // Places `text` and its terminator at the very end of the readable page.
  const char* Place(const char* text) {
    // Counts the terminator too. With pages of 4096 bytes, "MCD" takes 4, starts at offset 4092
    // and has its terminator at 4095, the last readable byte. Ready must be true and the text must
    // fit in one page; a later call writes over the end of the page, and so over the earlier text.
    const size_t size = std::strlen(text) + 1;
    char* start = pages_ + pageSize_ - size;
    std::memcpy(start, text, size);
    return start;
  }
  bool Ready() const { return pages_ != nullptr; }

 private:
  size_t pageSize_ = 0;
  char* pages_ = nullptr;
};

// A plain test under the fixture's name does not clash with the parameterised ones, since
// GoogleTest registers those as Names/CollisionName. In the table, "MCDCXMCDBX" holds two prefixes
// and the one at the start decides, while "MCDC" stops one character before cylinder and convex
// part ways.
TEST(CollisionName, TellsTheShapeByItsPrefix) {
  const struct {
    const char* name;
    ase::CollisionShape shape;
  } cases[] = {{"MCDBX_Crate", ase::CollisionShape::kBox},
               {"MCDSP", ase::CollisionShape::kSphere},
               {"MCDCY_Pole", ase::CollisionShape::kCylinder},
               {"MCDCX_Rock", ase::CollisionShape::kConvex},
               {"MCDCXMCDBX", ase::CollisionShape::kConvex},
               {"MCDC", ase::CollisionShape::kNone},
               {"MCDBY", ase::CollisionShape::kNone},
               {"Hull", ase::CollisionShape::kNone},
               {"", ase::CollisionShape::kNone}};
  for (const auto& c : cases) {
    EXPECT_EQ(ase::CollisionShapeOf(c.name), c.shape) << c.name;
  }
}

TEST(CollisionNameReads, NothingPastTheTerminatorOfAShortName) {
  GuardedName guarded;
  ASSERT_TRUE(guarded.Ready());
  // "MCD" takes four bytes with its terminator; the test must stop at byte 3.
  for (const char* name : {"MCD", "MC", "M", "", "MCDB", "MCDS", "MCDC"}) {
    // These names are each too short by at least one character. "MCDB", "MCDS" and "MCDC" agree
    // with a prefix in all four characters they have, so a comparison of five fixed bytes gets as
    // far as the terminator, and must stop there.
    EXPECT_FALSE(ase::IsCollisionMeshName(guarded.Place(name))) << name;
    EXPECT_EQ(ase::CollisionShapeOf(guarded.Place(name)), ase::CollisionShape::kNone) << name;
  }
  // Names of exactly five characters end at the same guarded edge and must still be recognised;
  // without them, a check that refused every name placed here would pass.
  EXPECT_TRUE(ase::IsCollisionMeshName(guarded.Place("MCDBX")));
  EXPECT_EQ(ase::CollisionShapeOf(guarded.Place("MCDCX")), ase::CollisionShape::kConvex);
}

// --- Node names and the colour channel's switch --------------------------------

TEST(NodeNames, GoThroughTheTextRuleInBothNodeNameLines) {
  auto* model = new msModel;
  model->boneCount = -1;  // no bones: the colour channel is its one zero line
  msMesh render;
  render.name = "Say \"hi\"";
  render.vertices = {Vertex(0, 0, 0)};
  msMesh collision;
  collision.name = "MCDBX_\"Q\"\\dir\\";
  model->meshes = {render, collision};
  const std::string text = Export(model);
  // Quotes become apostrophes; a backslash stays, but the one before the
  // closing quote becomes a slash.
  EXPECT_EQ(LinesStartingWith(text, "\t*NODE_NAME "),
            (Lines{"\t*NODE_NAME \"Say 'hi'\"", "\t*NODE_NAME \"MCDBX_'Q'\\dir/\""}));
  // The match starts at the beginning of the line, so the prefix with one tab does not find the
  // lines with two, and each depth is checked on its own.
  EXPECT_EQ(LinesStartingWith(text, "\t\t*NODE_NAME "),
            (Lines{"\t\t*NODE_NAME \"Say 'hi'\"", "\t\t*NODE_NAME \"MCDBX_'Q'\\dir/\""}));
  // A negative bone count counts as none, in the merged object too.
  EXPECT_EQ(LinesStartingWith(text, "\t\t*MESH_NUMCVERTEX "),
            (Lines{"\t\t*MESH_NUMCVERTEX 0", "\t\t*MESH_NUMCVERTEX 0"}));
  EXPECT_TRUE(LinesStartingWith(text, "\t\t*MESH_CVERTLIST").empty());
}

// --- Numbering across meshes -----------------------------------------------

// R1 (3 vertices, one triangle), a collision mesh, R2 (4 vertices, two
// triangles). Every vertex normal names its mesh and its index there:
// (mesh, index, 0), so the lines show which vertex the host was asked for.
msModel* NewNumberingModel() {
  auto* model = new msModel;
  // With a bone count above zero the colour lists are written; the numbering test reads them.
  model->boneCount = 1;
  msMesh r1;
  r1.name = "R1";
  r1.materialIndex = 0;
  r1.vertices = {VertexWithNormal(10, 0, 0, 1, 0, 0), VertexWithNormal(11, 0, 0, 1, 1, 0),
                 VertexWithNormal(11, 1, 0, 1, 2, 0)};
  r1.triangles = {Triangle(0, 1, 2)};
  msMesh collision;
  collision.name = "MCDBX_Between";
  for (int k = 0; k < 3; ++k) {
    // The corners are (0,0,0), (1,0,0) and (0,1,0), a triangle in the plane z = 0 whose face
    // normal is (0,0,1). The 9 in the vertex normals tells this mesh from R1 and R2, which use 1
    // and 2.
    collision.vertices.push_back(
        VertexWithNormal(k == 1 ? 1 : 0, k == 2 ? 1 : 0, 0, 9, static_cast<float>(k), 0));
  }
  collision.triangles = {Triangle(0, 1, 2)};
  msMesh r2;
  r2.name = "R2";
  r2.materialIndex = 1;
  r2.vertices = {VertexWithNormal(20, 0, 0, 2, 0, 0), VertexWithNormal(21, 0, 0, 2, 1, 0),
                 VertexWithNormal(21, 1, 0, 2, 2, 0), VertexWithNormal(20, 1, 0, 2, 3, 0)};
  r2.triangles = {Triangle(0, 1, 2), Triangle(0, 2, 3)};
  // The meshes are copied into the model here, so a test that needs their handles must take the
  // addresses of the elements of model->meshes.
  model->meshes = {r1, collision, r2};
  return model;
}

TEST(Numbering, RunsOnAcrossRenderMeshesInEveryList) {
  const std::string text = Export(NewNumberingModel());

  // Index 0 is the merged object, which comes before the collision object in the file. Its totals
  // are 3 + 4 = 7 vertices and 1 + 2 = 3 faces; the collision mesh in between adds nothing.
  EXPECT_EQ(LinesStartingWith(text, "\t\t*MESH_NUMVERTEX ")[0], "\t\t*MESH_NUMVERTEX 7");
  EXPECT_EQ(LinesStartingWith(text, "\t\t*MESH_NUMFACES ")[0], "\t\t*MESH_NUMFACES 3");
  // R2's vertices start at 3, the vertex count of R1. Positions change axes on the way, (x, y, z)
  // to (-x, z, y), so R1's last vertex (11, 1, 0) is written as -11, 0, 1.
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_VERTEX_LIST {"),
            (Lines{"\t\t\t*MESH_VERTEX 0\t-10.000000\t0.000000\t0.000000",
                   "\t\t\t*MESH_VERTEX 1\t-11.000000\t0.000000\t0.000000",
                   "\t\t\t*MESH_VERTEX 2\t-11.000000\t0.000000\t1.000000",
                   "\t\t\t*MESH_VERTEX 3\t-20.000000\t0.000000\t0.000000",
                   "\t\t\t*MESH_VERTEX 4\t-21.000000\t0.000000\t0.000000",
                   "\t\t\t*MESH_VERTEX 5\t-21.000000\t0.000000\t1.000000",
                   "\t\t\t*MESH_VERTEX 6\t-20.000000\t0.000000\t1.000000"}));
  // Corners get the vertex base and faces the face base: R2's second triangle (0, 2, 3) becomes
  // face 2 with corners 3, 5 and 6. The material number is the mesh's own index, written without
  // any base.
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_FACE_LIST {"),
            (Lines{"\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 0 "
                   "\t*MESH_MTLID 0",
                   "\t\t\t*MESH_FACE 1: A: 3 B: 4 C: 5 AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 0 "
                   "\t*MESH_MTLID 1",
                   "\t\t\t*MESH_FACE 2: A: 3 B: 5 C: 6 AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 0 "
                   "\t*MESH_MTLID 1"}));

  Lines tvertNumbers;
  for (const std::string& line : BlockAfter(text, "\t\t*MESH_TVERTLIST {")) {
    // The search begins behind the three leading tabs, so the cut falls at the tab after the
    // number. Only the numbering is compared here; the coordinates have a test of their own under
    // Axes.
    tvertNumbers.push_back(line.substr(0, line.find('\t', 3)));
  }
  EXPECT_EQ(tvertNumbers,
            (Lines{"\t\t\t*MESH_TVERT 0", "\t\t\t*MESH_TVERT 1", "\t\t\t*MESH_TVERT 2",
                   "\t\t\t*MESH_TVERT 3", "\t\t\t*MESH_TVERT 4", "\t\t\t*MESH_TVERT 5",
                   "\t\t\t*MESH_TVERT 6"}));
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_TFACELIST {"),
            (Lines{"\t\t\t*MESH_TFACE 0\t0\t1\t2", "\t\t\t*MESH_TFACE 1\t3\t4\t5",
                   "\t\t\t*MESH_TFACE 2\t3\t5\t6"}));
  Lines colourNumbers;
  for (const std::string& line : BlockAfter(text, "\t\t*MESH_CVERTLIST {")) {
    colourNumbers.push_back(line.substr(0, line.find('\t', 3)));
  }
  EXPECT_EQ(colourNumbers,
            (Lines{"\t\t\t*MESH_VERTCOL 0", "\t\t\t*MESH_VERTCOL 1", "\t\t\t*MESH_VERTCOL 2",
                   "\t\t\t*MESH_VERTCOL 3", "\t\t\t*MESH_VERTCOL 4", "\t\t\t*MESH_VERTCOL 5",
                   "\t\t\t*MESH_VERTCOL 6"}));
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_CFACELIST {"),
            (Lines{"\t\t\t*MESH_CFACE 0\t0\t1\t2", "\t\t\t*MESH_CFACE 1\t3\t4\t5",
                   "\t\t\t*MESH_CFACE 2\t3\t5\t6"}));

  // Normals of the merged object: R1's face 0 and R2's faces 1 and 2; R2's
  // vertex normals come from its own vertices 0, 1, 2 and 0, 2, 3.
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_NORMALS {"),
            (Lines{"\t\t\t*MESH_FACENORMAL 0\t0.000000\t0.000000\t1.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 0\t1.000000\t0.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 1\t1.000000\t1.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 2\t1.000000\t2.000000\t0.000000",
                   "\t\t\t*MESH_FACENORMAL 1\t0.000000\t0.000000\t1.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 3\t2.000000\t0.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 4\t2.000000\t1.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 5\t2.000000\t2.000000\t0.000000",
                   "\t\t\t*MESH_FACENORMAL 2\t0.000000\t0.000000\t1.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 3\t2.000000\t0.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 5\t2.000000\t2.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 6\t2.000000\t3.000000\t0.000000"}));
  // The collision object numbers its own faces and vertices from 0.
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_NORMALS {", 1),
            (Lines{"\t\t\t*MESH_FACENORMAL 0\t0.000000\t0.000000\t1.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 0\t9.000000\t0.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 1\t9.000000\t1.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 2\t9.000000\t2.000000\t0.000000"}));
}

TEST(Numbering, VertexNormalsAreAskedByTheirIndexInTheMesh) {
  msModel* model = NewNumberingModel();
  MeshHandle r1 = &model->meshes[0];
  MeshHandle collision = &model->meshes[1];
  MeshHandle r2 = &model->meshes[2];
  // Made before the export, so that its log holds the host calls the export makes.
  testing_support::HostCallRecorder log;
  std::string text;
  ASSERT_TRUE(ExportToText(model, text)) << text;  // destroys the model; handles only compared

  // Mesh and index are compared as a pair, which shows a base added too early: R2's vertex 0 is
  // written as number 3 but has to be asked for as (r2, 0).
  std::vector<std::pair<MeshHandle, int>> asked;
  for (const testing_support::VertexRequest& request : log.vertexNormalAt)
    asked.emplace_back(request.mesh, request.index);
  // Corner by corner, in the order of the triangles. The collision mesh comes last although it is
  // second in the model, because its object is written after the merged one.
  const std::vector<std::pair<MeshHandle, int>> expected = {
      {r1, 0}, {r1, 1}, {r1, 2}, {r2, 0},        {r2, 1},        {r2, 2},
      {r2, 0}, {r2, 2}, {r2, 3}, {collision, 0}, {collision, 1}, {collision, 2}};
  EXPECT_EQ(asked, expected);
}

// The normals are written a block of triangles at a time. The host still
// sees each triangle read in turn, its count asked before the first and
// after each one, and each triangle's lines still follow in its order and
// numbering, at every count around the block's size.
TEST(HostCalls, NormalsReadEachTriangleInTurnAroundEveryBlockSize) {
  // Both bases are above zero and unlike each other, so a base that is dropped or swapped with the
  // other shows in the text.
  constexpr int kVertexBase = 100;
  constexpr int kFaceBase = 1000;
  // The counts lie just below, at and just above 16 and 32. Zero covers a mesh without triangles,
  // and 50 = 3 * 16 + 2 ends in a short remainder after several full groups.
  for (int count : {0, 1, 15, 16, 17, 31, 32, 33, 50}) {
    SCOPED_TRACE(count);
    msMesh mesh;
    // Triangle t uses vertices t to t + 2, so the last of them, count - 1, needs vertex count + 1.
    for (int v = 0; v < count + 2; ++v) {
      // The vertex number goes into the normal's y, so a normal taken from the wrong vertex
      // changes the text. The position's y, v * v % 7, runs 0, 1, 4, 2, 2, 4, 1 and repeats; with
      // x rising by one each time, no three neighbours lie on a line and each triangle has a
      // normal other than zero.
      const float f = static_cast<float>(v);
      mesh.vertices.push_back(
          VertexWithNormal(f, static_cast<float>(v * v % 7), 0.5f * f, 0.25f, f, -1.0f));
    }
    for (int t = 0; t < count; ++t) {
      const auto k = static_cast<unsigned short>(t);
      // The corners are out of ascending order on purpose: triangle 0 is (0, 2, 1), so its normals
      // must be asked for as 0, 2, 1 and not in the order of the vertices.
      mesh.triangles.push_back(
          Triangle(k, static_cast<unsigned short>(k + 2), static_cast<unsigned short>(k + 1)));
    }

    using Calls = std::vector<std::string>;
    // One count comes before the loop and twelve calls belong to each triangle, the last of them
    // the count again. Two triangles thus make 1 + 24 = 25 calls, and none make just this one.
    Calls expectedCalls = {"msMesh_GetTriangleCount"};
    std::vector<int> expectedNormalReads;
    ase::StringSink expectedSink;
    {
      // The expected text is written one triangle at a time through the same LineWriter, so
      // numbers are formatted alike on both sides and a difference can only lie in the values, the
      // order or the numbering.
      ase::LineWriter expected(expectedSink);
      for (int t = 0; t < count; ++t) {
        const unsigned short* c = mesh.triangles[static_cast<size_t>(t)].corners;
        expectedCalls.insert(
            expectedCalls.end(),
            {"msMesh_GetTriangleAt", "msTriangle_GetVertexIndices", "msMesh_GetVertexAt",
             "msVertex_GetVertex", "msMesh_GetVertexAt", "msVertex_GetVertex", "msMesh_GetVertexAt",
             "msVertex_GetVertex", "msMesh_GetVertexNormalAt", "msMesh_GetVertexNormalAt",
             "msMesh_GetVertexNormalAt", "msMesh_GetTriangleCount"});
        const ase::FaceNormal n =
            ase::ComputeFaceNormal(mesh.vertices[c[0]].position, mesh.vertices[c[1]].position,
                                   mesh.vertices[c[2]].position);
        expected.Format<"\t\t\t*MESH_FACENORMAL %d\t%f\t%f\t%f\n">(kFaceBase + t, n.x, n.y, n.z);
        for (int k = 0; k < 3; ++k) {
          // Read straight from the mesh, not through the host functions. The values are widened to
          // double below because Format does not accept a float for %f.
          const float* normal = mesh.vertices[c[k]].normal;
          expected.Format<"\t\t\t\t*MESH_VERTEXNORMAL %d\t%f\t%f\t%f\n">(
              kVertexBase + c[k], double{normal[0]}, double{normal[1]}, double{normal[2]});
          // The host is asked by the index in the mesh, while the line carries the base as well:
          // corner 2 is read as 2 and written as 102.
          expectedNormalReads.push_back(c[k]);
        }
      }
      ASSERT_TRUE(expected.Flush());
    }

    ase::StringSink sink;
    std::vector<int> normalReads;
    Calls calls;
    {
      ase::LineWriter out(sink);
      ase::VertexNormalLines recent;
      // Lives only in this block, around the one call under test. Its log is therefore copied out
      // before the block ends.
      testing_support::HostCallRecorder recorder;
      ase::WriteMeshNormals(out, &mesh, kVertexBase, kFaceBase, recent);
      ASSERT_TRUE(out.Flush());
      calls = recorder.calls;
      for (const testing_support::VertexRequest& request : recorder.vertexNormalAt)
        normalReads.push_back(request.index);
    }
    EXPECT_EQ(calls, expectedCalls);
    EXPECT_EQ(normalReads, expectedNormalReads);
    EXPECT_EQ(sink.text, expectedSink.text);
  }
}

// Every list of the merged object walks the meshes the same way: for each
// mesh its handle and name afresh; for a render mesh the list's own reads,
// then the vertex count and, in the lists numbered by face, the triangle
// count. Written out here call by call for a render mesh of one vertex and
// one triangle and a collision mesh after it.
TEST(HostCalls, EveryListOfTheMergedObjectWalksTheMeshesInTheSameOrder) {
  // A local variable is enough here: WriteMergedObject is called directly, so the model does not
  // pass through ExportToText, which would destroy it.
  msModel model;
  model.boneCount = 1;  // so that the colour lists are written
  msMesh render;
  render.name = "R";
  render.vertices = {Vertex(1, 2, 3)};
  // One vertex serves as all three corners. The triangle has no area, but the expected calls still
  // read the vertex three times for the face normal and three times for the vertex normals, so a
  // shortcut for repeated corners would show.
  render.triangles = {Triangle(0, 0, 0)};
  msMesh collision;
  collision.name = "MCDBX_C";
  model.meshes = {render, collision};

  using Calls = std::vector<std::string>;
  const auto append = [](Calls& calls, const Calls& more) {
    calls.insert(calls.end(), more.begin(), more.end());
  };
  // The walk: `perRenderMesh` between the name and the counts.
  const auto walk = [&](const Calls& perRenderMesh, bool facesCounted) {
    // The mesh count is asked before every step of the loop, three times for two meshes. The
    // collision mesh is asked for its name and then passed over, without any counts, as it adds
    // nothing to the bases.
    Calls calls = {"msModel_GetMeshCount", "msModel_GetMeshAt", "msMesh_GetName"};
    append(calls, perRenderMesh);
    calls.push_back("msMesh_GetVertexCount");
    if (facesCounted) calls.push_back("msMesh_GetTriangleCount");
    append(calls,
           {"msModel_GetMeshCount", "msModel_GetMeshAt", "msMesh_GetName", "msModel_GetMeshCount"});
    return calls;
  };
  // One vertex read by `read`, in a loop tested by the vertex count.
  const auto perVertex = [](const char* read) {
    // The vertex count is asked before the first vertex and again after it, which ends the loop;
    // one vertex therefore gives two counts.
    return Calls{"msMesh_GetVertexCount", "msMesh_GetVertexAt", read, "msMesh_GetVertexCount"};
  };
  // Shared by the texture faces and the colour faces, which need nothing of a triangle but its
  // corners.
  const Calls cornerFaces = {"msMesh_GetTriangleCount", "msMesh_GetTriangleAt",
                             "msTriangle_GetVertexIndices", "msMesh_GetTriangleCount"};

  Calls expected = {"msModel_GetMeshAt", "msMesh_GetName"};  // the node name
  append(expected, walk({}, true));                          // counting pass
  // The vertex positions. This list has no face numbers, so the walk asks for no triangle count
  // after the mesh.
  append(expected, walk(perVertex("msVertex_GetVertex"), false));
  // The face list. The material is read once for each mesh, before its triangles, and the
  // smoothing group once for each triangle.
  append(expected, walk({"msMesh_GetMaterialIndex", "msMesh_GetTriangleCount",
                         "msMesh_GetTriangleAt", "msTriangle_GetVertexIndices",
                         "msTriangle_GetSmoothingGroup", "msMesh_GetTriangleCount"},
                        true));
  // Texture vertices, then texture faces. The face lists ask for both counts after a mesh, since
  // their corners move on by its vertices and their own numbers by its triangles.
  append(expected, walk(perVertex("msVertex_GetTexCoords"), false));
  append(expected, walk(cornerFaces, true));
  // Asked a single time, between the texture and the colour lists, and not inside a walk: it
  // decides whether the two colour lists that follow are written at all.
  expected.push_back("msModel_GetBoneCount");
  append(expected, walk(perVertex("msVertex_GetBoneIndex"), false));
  append(expected, walk(cornerFaces, true));
  // The normals. All three corner positions are read first, for the face normal, and only then the
  // three vertex normals.
  append(
      expected,
      walk({"msMesh_GetTriangleCount", "msMesh_GetTriangleAt", "msTriangle_GetVertexIndices",
            "msMesh_GetVertexAt", "msVertex_GetVertex", "msMesh_GetVertexAt", "msVertex_GetVertex",
            "msMesh_GetVertexAt", "msVertex_GetVertex", "msMesh_GetVertexNormalAt",
            "msMesh_GetVertexNormalAt", "msMesh_GetVertexNormalAt", "msMesh_GetTriangleCount"},
           true));

  ase::StringSink sink;
  ase::LineWriter out(sink);
  // Starts as false, so the check below proves that the writer set it on meeting the collision
  // mesh. The text in the sink is not compared in this test.
  bool collisionMeshSeen = false;
  testing_support::HostCallRecorder recorder;
  ase::WriteMergedObject(out, &model, collisionMeshSeen);
  EXPECT_TRUE(collisionMeshSeen);
  EXPECT_EQ(recorder.calls, expected);
}

// --- Corner indices above the signed 16-bit range ---------------------------

TEST(WideCorners, Corner65535IsWidenedWithoutSignBeforeTheBaseIsAdded) {
  auto* model = new msModel;
  model->boneCount = 1;
  msMesh base;
  base.name = "Base";
  // Ten vertices without a triangle give the next mesh a base of 10. Its corners 65535, 0 and 1
  // are then written as 65545, 10 and 11; taken as a signed 16-bit value, 65535 would be -1 and
  // come out as 9.
  base.vertices.resize(10);
  msMesh big;
  big.name = "Big";
  // Exactly as many vertices as a 16-bit corner can name, so that index 65535 exists. With the ten
  // before it the total is 65546.
  big.vertices.resize(65536);
  big.vertices[0] = Vertex(3, 1, 1);
  big.vertices[1] = Vertex(3, 4, 1);
  big.vertices[65535] = VertexWithNormal(1, 1, 1, 0.5f, 0.25f, 0.125f);
  big.triangles = {Triangle(65535, 0, 1)};
  model->meshes = {base, big};
  // Taken after the assignment, from the model's own copy of the mesh; the address of the local
  // variable would match no request.
  MeshHandle bigHandle = &model->meshes[1];

  testing_support::HostCallRecorder log;
  const std::string text = Export(model);

  EXPECT_EQ(LinesStartingWith(text, "\t\t*MESH_NUMVERTEX ")[0], "\t\t*MESH_NUMVERTEX 65546");
  EXPECT_EQ(LinesStartingWith(text, "\t\t\t*MESH_VERTEX 65545\t"),
            Lines{"\t\t\t*MESH_VERTEX 65545\t-1.000000\t1.000000\t1.000000"});
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_FACE_LIST {"),
            Lines{"\t\t\t*MESH_FACE 0: A: 65545 B: 10 C: 11 AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 0 "
                  "\t*MESH_MTLID -1"});
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_TFACELIST {"), Lines{"\t\t\t*MESH_TFACE 0\t65545\t10\t11"});
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_CFACELIST {"), Lines{"\t\t\t*MESH_CFACE 0\t65545\t10\t11"});
  // The corners (1,1,1), (3,1,1) and (3,4,1) give the normal (0,0,1) only if the first is really
  // read from vertex 65535; the other vertices without a position of their own would tilt or shift
  // the triangle. The 0.5, 0.25, 0.125 show the same for the vertex normal.
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_NORMALS {"),
            (Lines{"\t\t\t*MESH_FACENORMAL 0\t0.000000\t0.000000\t1.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 65545\t0.500000\t0.250000\t0.125000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 10\t0.000000\t0.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 11\t0.000000\t0.000000\t0.000000"}));

  // One triangle in the whole model, so three requests. The check must stop the test if it fails,
  // since the first entry is read next.
  ASSERT_EQ(log.vertexNormalAt.size(), 3u);
  EXPECT_EQ(log.vertexNormalAt[0].mesh, bigHandle);
  EXPECT_EQ(log.vertexNormalAt[0].index, 65535);
  int position65535Asked = 0;
  for (const testing_support::VertexRequest& request : log.vertexAt) {
    if (request.mesh == bigHandle && request.index == 65535) ++position65535Asked;
    // Holds for both meshes: an index widened with its sign would be -1, and one with the base
    // already added 65545.
    EXPECT_GE(request.index, 0);
    EXPECT_LT(request.index, 65536);
  }
  // The vertex list, the texture and colour lists, and the face normal.
  EXPECT_EQ(position65535Asked, 4);
}

// --- Face normals -----------------------------------------------------------

struct NormalCase {
  const char* what;
  float p0[3], p1[3], p2[3];
  double x, y, z;
};

void PrintTo(const NormalCase& c, std::ostream* os) { *os << c.what; }

// The expected normal is (p1 - p0) x (p2 - p0) scaled to length one. For "flat in z" the edges are
// (2,0,0) and (2,3,0), their product (0,0,6) and the normal (0,0,1). Swapping the last two corners
// turns the normal round, as the two skew cases show.
class FaceNormal : public testing::TestWithParam<NormalCase> {};

TEST_P(FaceNormal, IsTheUnitNormalOfTheCornersOrZero) {
  const NormalCase& c = GetParam();
  const ase::FaceNormal n = ase::ComputeFaceNormal(c.p0, c.p1, c.p2);
  // The table gives nine decimals, so rounding leaves it off by at most 5e-10, within the
  // tolerance. A result that is not a number fails as well, because its distance to the expected
  // value is within no tolerance.
  EXPECT_NEAR(n.x, c.x, 1e-9) << c.what;
  EXPECT_NEAR(n.y, c.y, 1e-9) << c.what;
  EXPECT_NEAR(n.z, c.z, 1e-9) << c.what;
}

// Taken from corner 0, the edges of the infinite case are (inf,0,0) and (0,1,0). Their product has
// an infinite z and, from infinity times zero, a y that is not a number, so no unit normal can be
// made of it and zeros are expected.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// n = (21.5, -17.5, 11), length sqrt(889.5).
INSTANTIATE_TEST_SUITE_P(
    Triangles, FaceNormal,
    testing::Values(
        NormalCase{"flat in z", {1, 1, 1}, {3, 1, 1}, {3, 4, 1}, 0, 0, 1},
        NormalCase{
            "skew", {1, 2, 3}, {4, 6, 3.5f}, {2, 7, 9}, 0.720884161, -0.586766178, 0.368824455},
        NormalCase{"skew reversed",
                   {1, 2, 3},
                   {2, 7, 9},
                   {4, 6, 3.5f},
                   -0.720884161,
                   0.586766178,
                   -0.368824455},
        NormalCase{"large", {0, 0, 0}, {1000, 0, 0}, {0, 0, 1000}, 0, -1, 0},
        // Too small for single precision: the cross product would be 0.
        NormalCase{"tiny", {0, 0, 0}, {1e-25f, 0, 0}, {0, 1e-25f, 0}, 0, 0, 1},
        NormalCase{"corners 0 and 1 equal", {1, 2, 3}, {1, 2, 3}, {4, 5, 7}, 0, 0, 0},
        NormalCase{"corners 1 and 2 equal", {1, 2, 3}, {4, 5, 7}, {4, 5, 7}, 0, 0, 0},
        NormalCase{"collinear", {0, 0, 0}, {1, 1, 1}, {3, 3, 3}, 0, 0, 0},
        NormalCase{"infinite corner", {0, 0, 0}, {kInf, 0, 0}, {0, 1, 0}, 0, 0, 0},
        NormalCase{"not-a-number corner", {0, 0, 0}, {1, 0, 0}, {0, kNan, 0}, 0, 0, 0}));

TEST(FaceNormalLines, ADegenerateTriangleWritesZerosAndTheNextOneIsUnaffected) {
  auto* model = new msModel;
  msMesh mesh;
  mesh.name = "Mesh";
  mesh.vertices = {VertexWithNormal(1, 2, 3, 0, 0, 1), VertexWithNormal(1, 2, 3, 0, 1, 0),
                   VertexWithNormal(4, 6, 3.5f, 1, 0, 0), VertexWithNormal(2, 7, 9, 0, 0, 2)};
  // Vertices 0 and 1 share a position, so the first triangle has no direction. The other two join
  // the same three corners in opposite order and must give opposite normals; anything left over
  // from the first would show in them.
  mesh.triangles = {Triangle(0, 1, 2), Triangle(0, 2, 3), Triangle(0, 3, 2)};
  model->meshes = {mesh};
  const std::string text = Export(model);
  // Only the face normal of the degenerate triangle is zero; its vertex normals are still written
  // as the host gives them. They follow the order of the corners, so the last triangle lists 0, 3,
  // 2, and the normal (0,0,2) keeps its length.
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_NORMALS {"),
            (Lines{"\t\t\t*MESH_FACENORMAL 0\t0.000000\t0.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 0\t0.000000\t0.000000\t1.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 1\t0.000000\t1.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 2\t1.000000\t0.000000\t0.000000",
                   "\t\t\t*MESH_FACENORMAL 1\t0.720884\t-0.586766\t0.368824",
                   "\t\t\t\t*MESH_VERTEXNORMAL 0\t0.000000\t0.000000\t1.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 2\t1.000000\t0.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 3\t0.000000\t0.000000\t2.000000",
                   "\t\t\t*MESH_FACENORMAL 2\t-0.720884\t0.586766\t-0.368824",
                   "\t\t\t\t*MESH_VERTEXNORMAL 0\t0.000000\t0.000000\t1.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 3\t0.000000\t0.000000\t2.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 2\t1.000000\t0.000000\t0.000000"}));
}

// --- Axes ---------------------------------------------------------------------

// (-x, z, y) is a rotation (determinant +1), not a mirror.
TEST(Axes, PositionsAreRotatedToMinusXZYWhileNormalsKeepTheHostAxes) {
  auto* model = new msModel;
  msMesh mesh;
  mesh.name = "Mesh";
  // Vertices 3 and 4 have x = 0 and x = -0. Turning the sign of 0 gives -0, which C's printf would
  // show as -0.000000, yet both lines are expected to read 0.000000. No triangle uses these two,
  // so they appear only in the vertex list.
  mesh.vertices = {VertexWithNormal(1, 1, 1, 1, 2, 3), VertexWithNormal(3, 1, 1, -0.5f, 0, 0),
                   VertexWithNormal(3, 4, 1, 0, 0, 2), VertexWithNormal(0, 2, 3, 0, 0, 0),
                   VertexWithNormal(-0.0f, -5, 6, 0, 0, 0)};
  mesh.triangles = {Triangle(0, 1, 2)};
  model->meshes = {mesh};
  const std::string text = Export(model);
  // Vertex 2, at (3, 4, 1), shows all three moves at once: x changes its sign to -3, and z = 1
  // comes before y = 4.
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_VERTEX_LIST {"),
            (Lines{"\t\t\t*MESH_VERTEX 0\t-1.000000\t1.000000\t1.000000",
                   "\t\t\t*MESH_VERTEX 1\t-3.000000\t1.000000\t1.000000",
                   "\t\t\t*MESH_VERTEX 2\t-3.000000\t1.000000\t4.000000",
                   "\t\t\t*MESH_VERTEX 3\t0.000000\t3.000000\t2.000000",
                   "\t\t\t*MESH_VERTEX 4\t0.000000\t6.000000\t-5.000000"}));
  // The triangle lies in the host's z = 1 plane: its normal is the host's z.
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_NORMALS {"),
            (Lines{"\t\t\t*MESH_FACENORMAL 0\t0.000000\t0.000000\t1.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 0\t1.000000\t2.000000\t3.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 1\t-0.500000\t0.000000\t0.000000",
                   "\t\t\t\t*MESH_VERTEXNORMAL 2\t0.000000\t0.000000\t2.000000"}));
}

TEST(Axes, TextureCoordinatesAreUAndOneMinusV) {
  struct Case {
    float u, v;
    const char* line;
  };
  // Values outside 0 to 1 are neither clamped nor wrapped: v = 1.5 gives -0.5, v = -0.25 gives
  // 1.25, and u = -3.5 stays as it is.
  const Case cases[] = {
      {0.25f, 0.25f, "0.250000\t0.750000"},
      {0.5f, 1.0f, "0.500000\t0.000000"},
      {0.5f, 0.0f, "0.500000\t1.000000"},
      {0.5f, 1.5f, "0.500000\t-0.500000"},
      {0.5f, -0.25f, "0.500000\t1.250000"},
      {-3.5f, 0.5f, "-3.500000\t0.500000"},
      {2.0f, 0.5f, "2.000000\t0.500000"},
      // 1 - v is 0.99999949999994...; rounded to single precision first it
      // would be 0.99999952 and print as 1.000000.
      {0.0f, 5.000000555810402e-07f, "0.000000\t0.999999"},
  };
  auto* model = new msModel;
  msMesh mesh;
  mesh.name = "Mesh";
  for (const Case& c : cases) {
    msVertex vertex;
    vertex.texCoords[0] = c.u;
    vertex.texCoords[1] = c.v;
    // The mesh gets no triangles, since the texture list is written by vertex and needs none.
    mesh.vertices.push_back(vertex);
  }
  model->meshes = {mesh};
  const std::string text = Export(model);
  Lines expected;
  for (size_t j = 0; j < sizeof cases / sizeof cases[0]; ++j) {
    // The third value is a fixed text with four decimals, unlike the six of u and v, so it is
    // added here and not kept in the table.
    expected.push_back("\t\t\t*MESH_TVERT " + std::to_string(j) + "\t" + cases[j].line +
                       "\t0.0000");
  }
  EXPECT_EQ(BlockAfter(text, "\t\t*MESH_TVERTLIST {"), expected);
}

}  // namespace
}  // namespace geometry_tests
