// Small 3D files for the import tests, made on the spot.
#ifndef TESTS_IMPORT_FIXTURES_H
#define TESTS_IMPORT_FIXTURES_H

#include <string>

namespace import_fixtures {

// An OBJ that names shop.mtl: object "Hull", a quad in material Steel and a
// quad in material Glass, plus one line and one point; object "MCDBX_Crate",
// one triangle in Steel without normals. The library file also defines an
// unused material.
//
//   Hull, Steel:  (0,0,0) (2,0,0) (2,1,0) (0,1,0), normal (0,0,1),
//                 texture (0,0) (1,0) (1,0.25) (0,0.25)
//   Hull, Glass:  (2,0,0) (2,0,-3) (2,1,-3) (2,1,0), normal (1,0,0)
//   MCDBX_Crate:  (5,0,0) (6,0,0) (6,1,0)
extern const char kShopObj[];
extern const char kShopMtl[];

// A glTF file with its buffer inline. Mesh "Tri" is the triangle (1,0,0)
// (0,1,0) (0,0,1) with normal (1,1,1)/sqrt(3) and texture coordinates
// (0,0.1) (1,0.1) (0,0.6) as the file writes them, in material "Paint"
// (diffuse 0.2 0.4 0.6, alpha 0.5, texture "paint.png"). Nodes, in order:
//   "Placed":  translation (10,20,30), scale (2,1,1), Tri
//   "Turned":  rotation 90 degrees about y, Tri; its child "Lifted":
//              translation (0,5,0), Tri
//   "Mirror":  scale (-1,1,1), Tri
//   "MCDBX_Box": Tri
//   a node without a name, holding mesh "MCDCX_Hull" (Tri's triangle in
//              material "Decal", whose texture is embedded in the file)
//   "Body":    mesh "Skinned", skinned to the joints "Root" and "Arm" (the
//              nodes after it, "Arm" a child of "Root"): vertex 0 weighs
//              0.25 on Root and 0.75 on Arm, vertex 1 is all Root, vertex 2
//              has no weights.
std::string GltfScene();

// An OBJ cube from -1 to 1 with one normal per side (hard edges), object
// "Box". Without normals when `withNormals` is false.
std::string CubeObj(bool withNormals);

// An OBJ UV sphere of radius 1 with `rings` x `segments` quads (triangles
// at the poles) and a texture seam; vertex normals are the unit positions
// when `withNormals`, else none. Object "Ball".
std::string SphereObj(int rings, int segments, bool withNormals);

// An OBJ of `count` triangles that share no corner, object "Sand".
std::string LooseTrianglesObj(int count);

// A glTF file of one triangle, its buffer inline, in node "Tri" with the
// given uniform scale: positions (x, y, z of each corner), normals and
// texture coordinates (u, v of each corner) as given, any of them infinite
// or NaN.
struct TriangleValues {
  float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  float texCoords[6] = {0, 0, 1, 0, 0, 1};
  float scale = 1;
};
std::string GltfTriangle(const TriangleValues& values);

// A glTF file of one triangle in node "Tri" whose positions are the 36
// bytes of the buffer file `uri` (as the file names it), and those bytes:
// the triangle (0,0,0) (1,0,0) (0,1,0).
std::string GltfTriangleInBufferFile(const std::string& uri);
std::string TriangleBufferFile();

// A glTF file of one flat grid mesh, `side` x `side` squares of two
// triangles each, its buffer inline, placed by `placements` nodes side by
// side.
std::string GltfGridPlacedManyTimes(int side, int placements);

// Files that the import library's structure check refuses for a part the
// export never reads, beside one good triangle (0,0,0) (1,0,0) (0,1,0):
// a Blitz3D model whose animation keys run past the animation's length; an
// OpenGEX scene with a light that no node refers to; an ASCII STL file
// whose second solid is empty.
std::string B3dWithKeysPastItsEnd();
std::string OgexWithAnUnusedLight();
extern const char kStlWithAnEmptySolid[];

// A box 1 wide, 1 deep and 4 tall, from -0.5 to 0.5 across and 0 to 4 up,
// whose tall axis is y or z (`tallAxis` 1 or 2), with one normal per side:
// as an OBJ file, object "Tower", or as an ASCII STL file, solid "Tower".
std::string TallBoxObj(int tallAxis);
std::string TallBoxStl(int tallAxis);

// A closed solid of `sides` flat sides about the y axis, radius 1, as an
// ASCII STL file with each facet's own normal, wound outwards: a cylinder
// from y = 0 to 2, its facets in the order the sides (two triangles each),
// the top fan, the bottom fan; or, with `cone`, a cone to (0, 2, 0) on the
// same base, one triangle a side, then the bottom fan. Corners have six
// decimals.
std::string FacetSolidStl(int sides, bool cone);

// A unit sphere of `rings` rings of 2 x `rings` quads, two facets each (one
// at each pole), as an ASCII STL file with each facet's own normal.
std::string FacetSphereStl(int rings);

// An ASCII FBX file whose settings say axis `upAxis` (1: y, 2: z) is up,
// holding a triangle 4 tall along that axis and 1 wide along x.
std::string FbxTallTriangle(int upAxis);

// A way along one axis of a file: `axis` 0, 1, 2 for x, y, z.
struct Direction {
  int axis;
  bool negative;
};

// A square pyramid 4 tall on a 1 x 1 base centred on the axis `up` points
// along: its base at 0 up, from -0.5 to 0.5 across, its apex 4 up and 0.5
// along `front` (an axis across `up`), so that the apex shows both which
// way is up and which is front. Its faces look outwards. As an OBJ file,
// object "Spire", or as an ASCII FBX file whose settings say which axis is
// up, with its sign, and (when `frontInFile`) which is front.
std::string SpireObj(Direction up, Direction front);
std::string SpireFbx(Direction up, Direction front, bool frontInFile);

// The first line of the ASE text `ase` that holds a number written as
// infinite or NaN ("inf", "-nan", ... outside quotes), or "" when none does.
std::string LineWithNonFiniteNumber(const std::string& ase);

}  // namespace import_fixtures

#endif  // TESTS_IMPORT_FIXTURES_H
