/*
 * Builds small scene files in memory, most of them by code and a few as fixed text, in OBJ with
 * its MTL, glTF, Blitz3D, OpenGEX, STL and FBX form. Each function returns a whole file as a
 * string and keeps nothing between calls, so calls need no order. The binary parts are gathered
 * first by small helper classes, since glTF offsets and Blitz3D sizes can only be written once the
 * data they measure is there. Shapes are wound counter-clockwise seen from outside wherever they
 * enclose a solid, and numbering follows each format: OBJ counts from 1, glTF and FBX from 0. A
 * last function works the other way and searches ASE text for numbers that are not finite.
 */
#include "Fixtures.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace import_fixtures {

// OBJ numbers run on through the whole file, so the second object's face uses 7 8 9 although it
// has only three vertices. Vertices 2 and 3 belong to both the Steel and the Glass face, each time
// with other texture coordinates and another normal. The line and the point are elements without a
// face, and the last triangle has neither texture coordinates nor normals.
const char kShopObj[] =
    "mtllib shop.mtl\n"
    "o Hull\n"
    "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nv 2 0 -3\nv 2 1 -3\n"
    "vt 0 0\nvt 1 0\nvt 1 0.25\nvt 0 0.25\n"
    "vn 0 0 1\nvn 1 0 0\n"
    "usemtl Steel\n"
    "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
    "usemtl Glass\n"
    "f 2/1/2 5/2/2 6/3/2 3/4/2\n"
    "l 1 5\n"
    "p 6\n"
    "o MCDBX_Crate\n"
    "v 5 0 0\nv 6 0 0\nv 6 1 0\n"
    "usemtl Steel\n"
    "f 7 8 9\n";

// The two materials that the OBJ text uses differ in what they leave out: Glass has no Ka, Ks or
// Ns. No usemtl line names the third one.
const char kShopMtl[] =
    "newmtl Steel\n"
    "Ka 0.1 0.2 0.3\nKd 0.4 0.5 0.6\nKs 0.7 0.8 0.9\nNs 64\nd 0.5\n"
    "map_Kd textures/steel_plate.png\n"
    "newmtl Glass\n"
    "Kd 0.9 0.9 1\nd 0.25\n"
    "map_Kd glass.tga\n"
    "newmtl Unused\n"
    "Kd 1 0 0\n";

namespace {

// Every three bytes become four digits of six bits each, and a short last group is filled up with
// '='. The single byte 1 gives the group 0x010000, whose top two digits are 0 and 16, so the text
// is "AQ==". No bytes give an empty text.
std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) group |= uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) group |= bytes[i + 2];
    text += digits[(group >> 18) & 63];
    text += digits[(group >> 12) & 63];
    text += i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? digits[group & 63] : '=';
  }
  return text;
}

// Collects the binary data of a glTF file. Numbers are copied as the host holds them, and glTF
// wants them little-endian, so the host must be little-endian too.
class Buffer {
 public:
  // Appends the values and returns where they start.
  size_t Floats(std::initializer_list<float> values) {
    const size_t start = bytes_.size();
    for (float value : values) {
      uint8_t raw[4];
      std::memcpy(raw, &value, 4);
      bytes_.insert(bytes_.end(), raw, raw + 4);
    }
    return start;
  }
  size_t Uint32(uint32_t value) {
    const size_t start = bytes_.size();
    uint8_t raw[4];
    std::memcpy(raw, &value, 4);
    bytes_.insert(bytes_.end(), raw, raw + 4);
    return start;
  }
  size_t Bytes(std::initializer_list<uint8_t> values) {
    const size_t start = bytes_.size();
    bytes_.insert(bytes_.end(), values);
    return start;
  }
  // glTF wants an accessor's data to start at a multiple of its component size, so this is needed
  // after data whose length is not a multiple of 4, before floats follow.
  void AlignTo4() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  size_t Size() const { return bytes_.size(); }
  // Encodes the bytes held at the time of the call, so it has to come after the last append, as
  // does the Size() written next to it.
  std::string DataUri() const { return "data:application/octet-stream;base64," + Base64(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

// One scene with a node for each case: moved and scaled, turned with a child, mirrored by a
// negative scale, without a name, and skinned. Most nodes place the same mesh, so what differs
// between them comes from the node alone.
std::string GltfScene() {
  using nlohmann::json;
  Buffer buffer;
  json views = json::array();
  // The argument of view() is evaluated before its body runs, so the data has been appended by
  // then and the view spans from its offset to the buffer's present end. The result is the view's
  // index, counted from 0 in the order of the calls.
  auto view = [&](size_t offset, json extra = json::object()) {
    extra["buffer"] = 0;
    extra["byteOffset"] = offset;
    extra["byteLength"] = buffer.Size() - offset;
    views.push_back(extra);
    return views.size() - 1;
  };
  const size_t positions = view(buffer.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // The triangle's corners lie at 1 on each axis, so its plane faces (1, 1, 1), and this is that
  // direction at unit length.
  const float n = 1.0f / std::sqrt(3.0f);
  const size_t normals = view(buffer.Floats({n, n, n, n, n, n, n, n, n}));
  const size_t texCoords = view(buffer.Floats({0, 0.1f, 1, 0.1f, 0, 0.6f}));
  // Three unsigned shorts, 0, 1 and 2, spelled out low byte first. They take 6 bytes, from 96 to
  // 102.
  const size_t indices = view(buffer.Bytes({0, 0, 1, 0, 2, 0}), {{"target", 34963}});
  // Pads from 102 to 104. The view of the indices is already recorded, so its length stays 6 and
  // the padding belongs to no view.
  buffer.AlignTo4();
  const size_t joints = view(buffer.Bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Four weights a vertex, matching the four joint numbers above: the first vertex is shared 0.25
  // to 0.75 between joints 0 and 1, the second follows joint 0 alone, and the third has no weight
  // at all.
  const size_t weights = view(buffer.Floats({0.25f, 0.75f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  // Only the eight bytes of the PNG signature, with no picture after them. Being eight, they also
  // leave the matrices that follow at a multiple of 4.
  const size_t image = view(buffer.Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
  // Matrices are stored column by column, so the translation is in the last four numbers. The
  // second one moves by -1 in y, which undoes the place of the node Arm at (0, 1, 0); the first is
  // the identity, as Root has no transform.
  const size_t inverseBind =
      view(buffer.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,  //
                          1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1}));

  // The sine and cosine of 45 degrees, half the angle of the quarter turn about y that the node
  // Turned has as its quaternion (0, s, 0, s).
  const float s = std::sqrt(0.5f);
  // Everything refers to everything else by its place in these arrays, so an entry put in the
  // middle shifts all later numbers. Accessors and views agree up to 5, but the image is view 6
  // and has no accessor, so accessor 6 reads view 7. The scene lists neither node 2 nor node 8,
  // because they are reached as children of nodes 1 and 7.
  json gltf = {
      {"asset", {{"version", "2.0"}}},
      {"buffers", {{{"byteLength", buffer.Size()}, {"uri", buffer.DataUri()}}}},
      {"bufferViews", views},
      {"accessors",
       {{{"bufferView", positions},
         {"componentType", 5126},
         {"count", 3},
         {"type", "VEC3"},
         {"min", {0, 0, 0}},
         {"max", {1, 1, 1}}},
        {{"bufferView", normals}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
        {{"bufferView", texCoords}, {"componentType", 5126}, {"count", 3}, {"type", "VEC2"}},
        {{"bufferView", indices}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}},
        {{"bufferView", joints}, {"componentType", 5121}, {"count", 3}, {"type", "VEC4"}},
        {{"bufferView", weights}, {"componentType", 5126}, {"count", 3}, {"type", "VEC4"}},
        {{"bufferView", inverseBind}, {"componentType", 5126}, {"count", 2}, {"type", "MAT4"}}}},
      {"images", {{{"uri", "paint.png"}}, {{"bufferView", image}, {"mimeType", "image/png"}}}},
      {"textures", {{{"source", 0}}, {{"source", 1}}}},
      {"materials",
       {{{"name", "Paint"},
         {"alphaMode", "BLEND"},
         {"pbrMetallicRoughness",
          {{"baseColorFactor", {0.2, 0.4, 0.6, 0.5}}, {"baseColorTexture", {{"index", 0}}}}}},
        {{"name", "Decal"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 1}}}}}}}},
      {"meshes",
       {{{"name", "Tri"},
         {"primitives",
          {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}},
            {"indices", 3},
            {"material", 0}}}}},
        {{"name", "MCDCX_Hull"},
         {"primitives",
          {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}},
            {"indices", 3},
            {"material", 1}}}}},
        {{"name", "Skinned"},
         {"primitives",
          {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"JOINTS_0", 4}, {"WEIGHTS_0", 5}}},
            {"indices", 3},
            {"material", 0}}}}}}},
      {"nodes",
       {{{"name", "Placed"}, {"translation", {10, 20, 30}}, {"scale", {2, 1, 1}}, {"mesh", 0}},
        {{"name", "Turned"}, {"rotation", {0, s, 0, s}}, {"mesh", 0}, {"children", {2}}},
        {{"name", "Lifted"}, {"translation", {0, 5, 0}}, {"mesh", 0}},
        {{"name", "Mirror"}, {"scale", {-1, 1, 1}}, {"mesh", 0}},
        {{"name", "MCDBX_Box"}, {"mesh", 0}},
        {{"mesh", 1}},
        {{"name", "Body"}, {"mesh", 2}, {"skin", 0}},
        {{"name", "Root"}, {"children", {8}}},
        {{"name", "Arm"}, {"translation", {0, 1, 0}}}}},
      {"skins", {{{"joints", {7, 8}}, {"inverseBindMatrices", 6}}}},
      {"scenes", {{{"nodes", {0, 1, 3, 4, 5, 6, 7}}}}},
      {"scene", 0},
  };
  return gltf.dump(1);
}

// The normals are written in either case; withNormals only decides whether the faces refer to
// them.
std::string CubeObj(bool withNormals) {
  std::ostringstream obj;
  obj << "o Box\n";
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the signs of x, y and z, lowest first: corner 6 is binary 110 and gives
    // -1 1 1. The side table below relies on this numbering.
    obj << "v " << (i & 1 ? 1 : -1) << ' ' << (i & 2 ? 1 : -1) << ' ' << (i & 4 ? 1 : -1) << '\n';
  }
  // Sides -x, +x, -y, +y, -z, +z, counter-clockwise seen from outside.
  const int sides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  const char* normals[6] = {"-1 0 0", "1 0 0", "0 -1 0", "0 1 0", "0 0 -1", "0 0 1"};
  for (const char* normal : normals) obj << "vn " << normal << '\n';
  for (int s = 0; s < 6; ++s) {
    obj << 'f';
    for (int k = 0; k < 4; ++k) {
      // The table counts from 0 and OBJ from 1.
      obj << ' ' << sides[s][k] + 1;
      if (withNormals) obj << "//" << s + 1;
    }
    obj << '\n';
  }
  return obj.str();
}

// Writes a unit sphere as a grid of rows, with triangles at the poles and quads between. It needs
// at least two rings, since with one the triangles would have two corners at the same pole.
std::string SphereObj(int rings, int segments, bool withNormals) {
  std::ostringstream obj;
  // Nine significant digits are enough to read back the same float, so points that are equal here
  // stay equal in the file.
  obj.precision(9);
  obj << "o Ball\n";
  const double pi = std::acos(-1.0);
  // Rows of segments + 1 vertices from pole to pole; the last column sits
  // where the first does, with other texture coordinates: the seam.
  for (int r = 0; r <= rings; ++r) {
    for (int c = 0; c <= segments; ++c) {
      const double theta = pi * r / rings;
      // The remainder makes the last column use the angle 0 again instead of a full turn, whose
      // rounded sine is not quite 0, so the two sides of the seam have exactly the same positions.
      const double phi = 2 * pi * (c % segments) / segments;
      // The sine of pi is not exactly 0 in floating point, so the poles are set by hand; otherwise
      // the vertices of the last row would not be at one place.
      const bool pole = r == 0 || r == rings;
      const double x = pole ? 0.0 : std::sin(theta) * std::cos(phi);
      const double y = r == 0 ? 1.0 : r == rings ? -1.0 : std::cos(theta);
      const double z = pole ? 0.0 : std::sin(theta) * std::sin(phi);
      const float p[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
      obj << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
      obj << "vt " << static_cast<double>(c) / segments << ' '
          << 1.0 - static_cast<double>(r) / rings << '\n';
      // On a unit sphere about the origin the position is also the outward normal.
      if (withNormals) obj << "vn " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    }
  }
  // One position, one texture coordinate and one normal are written for each grid point, so a
  // single number serves for all three. With 8 segments, row 2 and column 3 give 2 * 9 + 3 + 1 =
  // 22.
  auto corner = [&](int r, int c) {
    const int index = r * (segments + 1) + c + 1;
    std::string text = std::to_string(index) + "/" + std::to_string(index);
    if (withNormals) text += "/" + std::to_string(index);
    return text;
  };
  for (int r = 0; r < rings; ++r) {
    for (int c = 0; c < segments; ++c) {
      // In the first and last row of faces one edge of the quad shrinks to the pole, so a triangle
      // is written there and no face without area arises.
      if (r == 0) {
        obj << "f " << corner(0, c) << ' ' << corner(1, c + 1) << ' ' << corner(1, c) << '\n';
      } else if (r == rings - 1) {
        obj << "f " << corner(r, c) << ' ' << corner(r, c + 1) << ' ' << corner(r + 1, c) << '\n';
      } else {
        obj << "f " << corner(r, c) << ' ' << corner(r, c + 1) << ' ' << corner(r + 1, c + 1) << ' '
            << corner(r + 1, c) << '\n';
      }
    }
  }
  return obj.str();
}

// Each triangle lies in a plane of its own at x = t and shares no position with another, so
// merging equal vertices saves nothing: count triangles always need 3 * count vertices.
std::string LooseTrianglesObj(int count) {
  std::ostringstream obj;
  obj << "o Sand\n";
  for (int t = 0; t < count; ++t) {
    obj << "v " << t << " 0 0\nv " << t << " 1 0\nv " << t << " 0 1\n";
  }
  for (int t = 0; t < count; ++t) {
    obj << "f " << 3 * t + 1 << ' ' << 3 * t + 2 << ' ' << 3 * t + 3 << '\n';
  }
  return obj.str();
}

// The numbers of the vertices go in as raw bytes, so even a value that is not finite arrives
// unchanged. The scale passes through JSON instead, where nlohmann writes a number that is not
// finite as null.
std::string GltfTriangle(const TriangleValues& values) {
  using nlohmann::json;
  Buffer buffer;
  // Appends nothing, and only gives the start of the positions, 0. The fixed view lengths further
  // down, 36, 36 and 24 bytes, hold if the values are 9, 9 and 6 floats.
  const size_t positions = buffer.Floats({});
  for (float value : values.positions) buffer.Floats({value});
  const size_t normals = buffer.Size();
  for (float value : values.normals) buffer.Floats({value});
  const size_t texCoords = buffer.Size();
  for (float value : values.texCoords) buffer.Floats({value});
  auto view = [](size_t offset, size_t length) {
    return json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}};
  };
  auto accessor = [](int bufferView, const char* type) {
    return json{{"bufferView", bufferView}, {"componentType", 5126}, {"count", 3}, {"type", type}};
  };
  json position = accessor(0, "VEC3");
  // glTF requires bounds on positions. These are the ones of the triangle (0, 0, 0), (1, 0, 0),
  // (0, 1, 0) and do not follow the values passed in.
  position["min"] = {0, 0, 0};
  position["max"] = {1, 1, 0};
  const json gltf = {
      {"asset", {{"version", "2.0"}}},
      {"buffers", {{{"byteLength", buffer.Size()}, {"uri", buffer.DataUri()}}}},
      {"bufferViews", {view(positions, 36), view(normals, 36), view(texCoords, 24)}},
      {"accessors", {position, accessor(1, "VEC3"), accessor(2, "VEC2")}},
      {"meshes",
       {{{"primitives", {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}}}}}}}},
      {"nodes",
       {{{"name", "Tri"}, {"mesh", 0}, {"scale", {values.scale, values.scale, values.scale}}}}},
      {"scenes", {{{"nodes", {0}}}}},
      {"scene", 0},
  };
  return gltf.dump();
}

// The positions are left in a separate file that the uri names, written into the JSON as it is
// given. The length of 36 bytes is that of TriangleBufferFile's result, and the two must change
// together.
std::string GltfTriangleInBufferFile(const std::string& uri) {
  using nlohmann::json;
  json position = {{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}};
  position["min"] = {0, 0, 0};
  position["max"] = {1, 1, 0};
  const json gltf = {
      {"asset", {{"version", "2.0"}}},
      {"buffers", {{{"byteLength", 36}, {"uri", uri}}}},
      {"bufferViews", {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}}}},
      {"accessors", {position}},
      {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}}}}}}},
      {"nodes", {{{"name", "Tri"}, {"mesh", 0}}}},
      {"scenes", {{{"nodes", {0}}}}},
      {"scene", 0},
  };
  return gltf.dump();
}

std::string TriangleBufferFile() {
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // The size is passed because the data is full of zero bytes, at the first of which a plain C
  // string would end.
  return std::string(reinterpret_cast<const char*>(positions), sizeof positions);
}

// One mesh of side * side quads, placed by many nodes, so that the file stays small while the
// placed scene grows with placements. With side 2 the mesh has 9 vertices and 24 indices. The side
// must be at least 1, as the coordinates are divided by it.
std::string GltfGridPlacedManyTimes(int side, int placements) {
  using nlohmann::json;
  Buffer buffer;
  const int row = side + 1;
  for (int j = 0; j < row; ++j) {
    for (int i = 0; i < row; ++i) {
      buffer.Floats({static_cast<float>(i) / static_cast<float>(side),
                     static_cast<float>(j) / static_cast<float>(side), 0.0f});
    }
  }
  const size_t indices = buffer.Size();
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      // The cell's lower left corner, with c the one above it in the next row. For side 2 and the
      // cell i = 1, j = 0, a is 1 and c is 4, which gives the triangles 1 2 5 and 1 5 4.
      const uint32_t a = static_cast<uint32_t>(j * row + i);
      const uint32_t c = a + static_cast<uint32_t>(row);
      for (uint32_t corner : {a, a + 1, c + 1, a, c + 1, c}) buffer.Uint32(corner);
    }
  }
  const int vertexCount = row * row;
  const int indexCount = side * side * 6;
  json nodes = json::array();
  json roots = json::array();
  for (int k = 0; k < placements; ++k) {
    // The grid is 1 wide, so steps of 1.5 leave a gap of 0.5 between neighbours and no two
    // placements touch.
    nodes.push_back({{"mesh", 0}, {"translation", {1.5 * k, 0, 0}}});
    roots.push_back(k);
  }
  const json gltf = {
      {"asset", {{"version", "2.0"}}},
      {"buffers", {{{"byteLength", buffer.Size()}, {"uri", buffer.DataUri()}}}},
      {"bufferViews",
       {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", indices}},
        {{"buffer", 0}, {"byteOffset", indices}, {"byteLength", buffer.Size() - indices}}}},
      {"accessors",
       {{{"bufferView", 0},
         {"componentType", 5126},
         {"count", vertexCount},
         {"type", "VEC3"},
         {"min", {0, 0, 0}},
         {"max", {1, 1, 0}}},
        {{"bufferView", 1}, {"componentType", 5125}, {"count", indexCount}, {"type", "SCALAR"}}}},
      {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
      {"nodes", nodes},
      {"scenes", {{{"nodes", roots}}}},
      {"scene", 0},
  };
  return gltf.dump();
}

namespace {

// Blitz3D chunks: a four-letter tag, the size of what follows, then that.
class B3dChunk {
 public:
  explicit B3dChunk(const char* tag) : tag_(tag) {}
  B3dChunk& Int(int32_t value) { return Raw(&value, 4); }
  B3dChunk& Float(float value) { return Raw(&value, 4); }
  // The terminating zero is part of the data, as it is what ends a string in this format: "Tri"
  // takes 4 bytes.
  B3dChunk& Text(const char* text) { return Raw(text, std::strlen(text) + 1); }
  // Copies the child as it is now, so a child has to be complete before it is added; what it gets
  // later does not reach the parent.
  B3dChunk& Add(const B3dChunk& child) {
    const std::string bytes = child.Bytes();
    return Raw(bytes.data(), bytes.size());
  }
  // The size is worked out only here, from the finished body, and leaves out the 8 bytes of tag
  // and size. Three Ints and nine Floats make a body of 48 and a chunk of 56 bytes.
  std::string Bytes() const {
    std::string bytes = tag_;
    const int32_t size = static_cast<int32_t>(body_.size());
    bytes.append(reinterpret_cast<const char*>(&size), 4);
    return bytes + body_;
  }

 private:
  B3dChunk& Raw(const void* data, size_t size) {
    body_.append(static_cast<const char*>(data), size);
    return *this;
  }
  std::string tag_;
  std::string body_;
};

}  // namespace

// Chunks are built from the inside out, because adding one copies it: the mesh gets its vertices
// and triangles first, then the node gets the mesh, and the file the node.
std::string B3dWithKeysPastItsEnd() {
  B3dChunk vertices("VRTS");
  vertices.Int(0).Int(0).Int(0);  // no normals, colours or texture coordinates
  for (float value : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) vertices.Float(value);
  B3dChunk triangles("TRIS");
  triangles.Int(-1).Int(0).Int(1).Int(2);
  B3dChunk mesh("MESH");
  mesh.Int(-1).Add(vertices).Add(triangles);
  // Position keys at frames 0 and 4 of an animation 2 frames long.
  B3dChunk keys("KEYS");
  keys.Int(1).Int(0).Float(0).Float(0).Float(0).Int(4).Float(1).Float(0).Float(0);
  B3dChunk animation("ANIM");
  animation.Int(0).Int(2).Float(30);
  B3dChunk node("NODE");
  node.Text("Tri");
  // The turn is a quaternion with w first, and -1 there with zeros after it means no turn, just as
  // 1 would.
  for (float value : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f, -1.f, 0.f, 0.f, 0.f})
    node.Float(value);  // place, scale, turn
  node.Add(mesh).Add(keys).Add(animation);
  B3dChunk file("BB3D");
  file.Int(1).Add(node);
  return file.Bytes();
}

// The node Lamp refers to $light1, while no node refers to $light2, so that light has no place in
// the scene. The nodes come before the objects they name, so a reader can resolve the references
// only after reading on.
std::string OgexWithAnUnusedLight() {
  return "GeometryNode $node1 {\n"
         "  Name {string {\"Tri\"}}\n"
         "  ObjectRef {ref {$geometry1}}\n"
         "}\n"
         "LightNode $node2 {\n"
         "  Name {string {\"Lamp\"}}\n"
         "  ObjectRef {ref {$light1}}\n"
         "}\n"
         "GeometryObject $geometry1 {\n"
         "  Mesh (primitive = \"triangles\") {\n"
         "    VertexArray (attrib = \"position\") {float[3] {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}\n"
         "    IndexArray {unsigned_int32[3] {{0, 1, 2}}}\n"
         "  }\n"
         "}\n"
         "LightObject $light1 (type = \"point\") {Color (attrib = \"light\") {float[3] {{1, 1, "
         "1}}}}\n"
         "LightObject $light2 (type = \"point\") {Color (attrib = \"light\") {float[3] {{1, 1, "
         "1}}}}\n";
}

// Two solids in one text, the second with no facet, so it has a name but no geometry.
const char kStlWithAnEmptySolid[] =
    "solid Tri\n"
    " facet normal 0 0 1\n"
    "  outer loop\n"
    "   vertex 0 0 0\n"
    "   vertex 1 0 0\n"
    "   vertex 0 1 0\n"
    "  endloop\n"
    " endfacet\n"
    "endsolid Tri\n"
    "solid Nothing\n"
    "endsolid Nothing\n";

namespace {

// Points of the tall box given as across, deep, up (right-handed, z up);
// with `tallAxis` 1 they are turned a quarter about x, so that up is y.
struct TallBox {
  // The axis must be 1 or 2: together with x it leaves 3 - tall as the remaining one, and 0 would
  // index past the end of p.
  explicit TallBox(int tallAxis) : tall(tallAxis) {}
  std::string Point(float across, float deep, float up) const {
    float p[3] = {across, 0, 0};
    p[tall] = up;
    // The sign makes this a turn and not a mirror image, so the winding of the sides holds in both
    // cases. The point (0.5, -0.5, 4) becomes 0.5 -0.5 4 with z up and 0.5 4 0.5 with y up. A
    // depth of 0 may be written as -0, which reads as 0.
    p[3 - tall] = tall == 2 ? deep : -deep;  // the y-up box is the z-up one turned
    std::ostringstream text;
    text << p[0] << ' ' << p[1] << ' ' << p[2];
    return text.str();
  }
  int tall;
};

// The six sides as corner lists, counter-clockwise seen from outside, each
// corner (across, deep, up), and each side's outward normal the same way.
const float kBoxSides[6][4][3] = {
    {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}},  // bottom
    {{-0.5f, -0.5f, 4}, {0.5f, -0.5f, 4}, {0.5f, 0.5f, 4}, {-0.5f, 0.5f, 4}},  // top
    {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, -0.5f, 4}, {-0.5f, -0.5f, 4}},
    {{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {-0.5f, 0.5f, 4}, {0.5f, 0.5f, 4}},
    {{-0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, -0.5f, 4}, {-0.5f, 0.5f, 4}},
    {{0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 4}, {0.5f, -0.5f, 4}},
};
// In the order of kBoxSides, as both writers below pair the two tables by index.
const float kBoxNormals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                 {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};

}  // namespace

// Each side has four vertices of its own, 24 in all, so side s uses the numbers from 4 * s + 1 to
// 4 * s + 4: the third side has 9 to 12, with normal 3.
std::string TallBoxObj(int tallAxis) {
  const TallBox box(tallAxis);
  std::ostringstream obj;
  obj << "o Tower\n";
  for (const auto& side : kBoxSides) {
    for (const auto& c : side) obj << "v " << box.Point(c[0], c[1], c[2]) << '\n';
  }
  for (const auto& n : kBoxNormals) obj << "vn " << box.Point(n[0], n[1], n[2]) << '\n';
  for (int s = 0; s < 6; ++s) {
    obj << 'f';
    for (int k = 0; k < 4; ++k) obj << ' ' << 4 * s + k + 1 << "//" << s + 1;
    obj << '\n';
  }
  return obj.str();
}

std::string TallBoxStl(int tallAxis) {
  const TallBox box(tallAxis);
  std::ostringstream stl;
  stl << "solid Tower\n";
  for (int s = 0; s < 6; ++s) {
    // Both halves start at corner 0 and keep the quad's order, so they face the same way and share
    // the side's normal.
    const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& t : triangles) {
      const float* n = kBoxNormals[s];
      stl << " facet normal " << box.Point(n[0], n[1], n[2]) << "\n  outer loop\n";
      for (int k : t) {
        const float* c = kBoxSides[s][k];
        stl << "   vertex " << box.Point(c[0], c[1], c[2]) << '\n';
      }
      stl << "  endloop\n endfacet\n";
    }
  }
  stl << "endsolid Tower\n";
  return stl.str();
}

namespace {

struct SolidPoint {
  double x, y, z;
};

// The normal comes from the winding of a, b, c by the right-hand rule and is scaled to unit
// length. The corners must span an area: otherwise the length is 0 and the division gives no
// finite normal. All numbers are written with the six decimals of std::to_string.
std::string Facet(const SolidPoint& a, const SolidPoint& b, const SolidPoint& c) {
  const SolidPoint u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
  const SolidPoint n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  const auto text = [](const SolidPoint& p) {
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
  };
  return " facet normal " + text({n.x / length, n.y / length, n.z / length}) +
         "\n  outer loop\n   vertex " + text(a) + "\n   vertex " + text(b) + "\n   vertex " +
         text(c) + "\n  endloop\n endfacet\n";
}

// Higher sides go counter-clockwise seen from above, because z is the negative sine. A side equal
// to sides is allowed and meets side 0 again: the sine of a full turn is off by far less than the
// six decimals that are written.
SolidPoint Rim(int side, int sides, double y) {
  const double angle = 2.0 * std::acos(-1.0) * side / sides;
  return {std::cos(angle), y, -std::sin(angle)};
}

}  // namespace

// The order of the facets is one that callers can count on: first the sides, two facets in a row
// for each side of a cylinder and one for a cone, then the top cap if there is one, then the
// bottom. A cylinder of 6 has 12 + 6 + 6 = 24 facets, a cone of 24 has 24 + 24 = 48.
std::string FacetSolidStl(int sides, bool cone) {
  std::string stl = "solid part\n";
  for (int s = 0; s < sides; ++s) {
    const SolidPoint b0 = Rim(s, sides, 0.0), b1 = Rim(s + 1, sides, 0.0);
    if (cone) {
      stl += Facet(b0, b1, {0.0, 2.0, 0.0});
    } else {
      const SolidPoint t0 = Rim(s, sides, 2.0), t1 = Rim(s + 1, sides, 2.0);
      stl += Facet(b0, b1, t1) + Facet(b0, t1, t0);
    }
  }
  for (int s = 0; s < sides && !cone; ++s) {
    stl += Facet({0.0, 2.0, 0.0}, Rim(s, sides, 2.0), Rim(s + 1, sides, 2.0));
  }
  for (int s = 0; s < sides; ++s) {
    // The rim points are taken in the opposite order to the top's, which turns the normal
    // downwards.
    stl += Facet({0.0, 0.0, 0.0}, Rim(s + 1, sides, 0.0), Rim(s, sides, 0.0));
  }
  return stl + "endsolid part\n";
}

// Segments are as wide in angle as rings are high, so there are 2 * rings of them around. Each
// quad gives two facets except next to the poles, which makes 4 * rings * (rings - 1) in all:
// 39,600 for 100 rings.
std::string FacetSphereStl(int rings) {
  const double pi = std::acos(-1.0);
  const auto at = [&](int ring, int segment) {
    const double theta = pi * ring / rings, phi = pi * segment / rings;
    return SolidPoint{std::sin(theta) * std::cos(phi), std::cos(theta),
                      -std::sin(theta) * std::sin(phi)};
  };
  std::string stl = "solid ball\n";
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < 2 * rings; ++s) {
      const SolidPoint a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      // In the last ring b and c are both the lower pole, and in the first ring a and d are both
      // the upper one. The facet left out in each case would have no area, and so no normal for
      // Facet to compute.
      if (r + 1 < rings) stl += Facet(a, b, c);
      if (r > 0) stl += Facet(a, c, d);
    }
  }
  return stl + "endsolid ball\n";
}

std::string FbxTallTriangle(int upAxis) {
  // The apex follows the up axis only for 2; for another value it lies along y, while the setting
  // below is still written as given. The index list ends in -3, which is corner 2 marked as the
  // last of its polygon.
  const std::string apex = upAxis == 2 ? "0,0,4" : "0,4,0";
  return "; FBX 7.4.0 project file\n"
         "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
         "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
         "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\"," +
         std::to_string(upAxis) +
         "\n\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n\t}\n}\n"
         "Objects:  {\n"
         "\tGeometry: 1000, \"Geometry::Tower\", \"Mesh\" {\n"
         "\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0," +
         apex +
         "\n\t\t}\n"
         "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n"
         "\tModel: 2000, \"Model::Tower\", \"Mesh\" {\n\t\tVersion: 232\n\t}\n}\n"
         "Connections:  {\n\tC: \"OO\",1000,2000\n\tC: \"OO\",2000,0\n}\n";
}

namespace {

struct Spire {
  std::vector<std::array<double, 3>> points;
  std::vector<std::array<int, 3>> triangles;
};

// Makes a pyramid of height 4 whose tip stands over the front edge of its base and not over the
// middle, so that the points show both which way is up and which way is front.
Spire MakeSpire(Direction up, Direction front) {
  // The three axis numbers add up to 3, so this is the one left over: up 1 and front 2 leave 0. It
  // works only if up and front are different axes.
  const size_t third = static_cast<size_t>(3 - up.axis - front.axis);
  auto point = [&](double height, double ahead, double across) {
    std::array<double, 3> p{};
    p[static_cast<size_t>(up.axis)] = up.negative ? -height : height;
    p[static_cast<size_t>(front.axis)] = front.negative ? -ahead : ahead;
    p[third] = across;
    return p;
  };
  Spire spire;
  spire.points = {point(0, -0.5, -0.5), point(0, 0.5, -0.5), point(0, 0.5, 0.5),
                  point(0, -0.5, 0.5), point(4, 0.5, 0)};
  const std::array<int, 3> faces[] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4},
                                      {3, 0, 4}, {0, 1, 2}, {0, 2, 3}};
  // Each face wound so that (P1 - P0) x (P2 - P1) points away from the
  // solid's inside.
  std::array<double, 3> inside{};
  // The mean of the five corners, at height 0.8 and 0.1 ahead, lies within the solid. As the solid
  // is convex, the plane of each face has this point on its inner side.
  for (const auto& p : spire.points) {
    for (size_t k = 0; k < 3; ++k) inside[k] += p[k] / 5;
  }
  for (const auto& f : faces) {
    const auto& a = spire.points[static_cast<size_t>(f[0])];
    const auto& b = spire.points[static_cast<size_t>(f[1])];
    const auto& c = spire.points[static_cast<size_t>(f[2])];
    const std::array<double, 3> u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const std::array<double, 3> v{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    const std::array<double, 3> n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                  u[0] * v[1] - u[1] * v[0]};
    double outwards = 0;
    for (size_t k = 0; k < 3; ++k) outwards += n[k] * (a[k] - inside[k]);
    // Some choices of axes and signs mirror the shape and so reverse the winding. Swapping the
    // last two corners turns such a face back outwards, so the face table need not suit every
    // choice.
    spire.triangles.push_back(outwards > 0 ? f : std::array<int, 3>{f[0], f[2], f[1]});
  }
  return spire;
}

}  // namespace

// OBJ has no setting for its axes, so the directions show only in the coordinates themselves.
std::string SpireObj(Direction up, Direction front) {
  const Spire spire = MakeSpire(up, front);
  std::ostringstream obj;
  obj << "o Spire\n";
  for (const auto& p : spire.points) obj << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
  for (const auto& t : spire.triangles) {
    obj << "f " << t[0] + 1 << ' ' << t[1] + 1 << ' ' << t[2] + 1 << '\n';
  }
  return obj.str();
}

// The geometry is turned towards front in either case; without frontInFile the settings name just
// the up axis, and the file gives no word of where front is.
std::string SpireFbx(Direction up, Direction front, bool frontInFile) {
  const Spire spire = MakeSpire(up, front);
  auto setting = [](const char* name, int value) {
    return std::string("\t\tP: \"") + name + "\", \"int\", \"Integer\", \"\"," +
           std::to_string(value) + "\n";
  };
  std::ostringstream fbx;
  fbx << "; FBX 7.4.0 project file\n"
         "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
         "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
      << setting("UpAxis", up.axis) << setting("UpAxisSign", up.negative ? -1 : 1);
  if (frontInFile) {
    fbx << setting("FrontAxis", front.axis) << setting("FrontAxisSign", front.negative ? -1 : 1);
  }
  fbx << "\t}\n}\nObjects:  {\n"
         "\tGeometry: 1000, \"Geometry::Spire\", \"Mesh\" {\n"
      << "\t\tVertices: *" << 3 * spire.points.size() << " {\n\t\t\ta: ";
  // Empty before the first number and a comma from then on, so the list has no comma at its end.
  // It is reset before the second list for the same reason.
  const char* separator = "";
  for (const auto& p : spire.points) {
    for (double c : p) {
      fbx << separator << c;
      separator = ",";
    }
  }
  fbx << "\n\t\t}\n\t\tPolygonVertexIndex: *" << 3 * spire.triangles.size() << " {\n\t\t\ta: ";
  separator = "";
  for (const auto& t : spire.triangles) {
    // The last corner of each polygon is written as -(index + 1).
    fbx << separator << t[0] << ',' << t[1] << ',' << -(t[2] + 1);
    separator = ",";
  }
  fbx << "\n\t\t}\n\t}\n"
         "\tModel: 2000, \"Model::Spire\", \"Mesh\" {\n\t\tVersion: 232\n\t}\n}\n"
         "Connections:  {\n\tC: \"OO\",1000,2000\n\tC: \"OO\",2000,0\n}\n";
  return fbx.str();
}

// Returns the first line, unchanged, that has a word starting with inf or nan outside quotes, in
// upper or lower case and with or without a sign, or an empty string if there is none. The match
// is by prefix, so -nan(ind) counts, and so would an unquoted word such as info.
std::string LineWithNonFiniteNumber(const std::string& ase) {
  std::istringstream lines(ase);
  for (std::string line; std::getline(lines, line);) {
    std::string unquoted;
    bool quoted = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      // Quoted text is blanked out, so a name such as "Infantry" is not taken for a number. The
      // state starts afresh on each line, so a quote is not followed past the line's end.
      unquoted += quoted ? ' ' : c;
    }
    std::istringstream words(unquoted);
    for (std::string word; words >> word;) {
      // The cast comes first because std::tolower is undefined for negative values, which a plain
      // char outside ASCII may have.
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.erase(0, 1);
      if (word.rfind("inf", 0) == 0 || word.rfind("nan", 0) == 0) return line;
    }
  }
  return "";
}

}  // namespace import_fixtures
