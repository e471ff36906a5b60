#include "ModelDescription.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "CollisionName.h"
#include "Files.h"
#include "MemModel.h"

namespace memhost {
namespace {

using nlohmann::json;

// Deepest nesting a description needs is 5 (meshes, mesh, vertices, vertex,
// position); anything far deeper is not a model and is refused before it is
// parsed.
constexpr int kMaxDepth = 16;
// Largest description file read. Parsed, a description takes up to about 45
// times its text (an array of empty vertex objects, 3 bytes each), so this
// keeps a hostile file below 3 GiB; a model of half a million fully
// described vertices fits.
constexpr long long kMaxFileSize = 64LL << 20;

struct Fault : std::runtime_error {
  Fault(const std::string& text, bool otherJson)
      : std::runtime_error(text), notADescription(otherJson) {}
  // The text is JSON of some other kind: not an object at the top, or a key
  // there that a description does not have.
  bool notADescription;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what,
                       bool notADescription = false) {
  throw Fault(where.empty() ? what : where + ": " + what, notADescription);
}

std::string Key(const std::string& where, const char* key) {
  return where.empty() ? std::string(key) : where + "." + key;
}

std::string Index(const std::string& where, size_t i) {
  return where + "[" + std::to_string(i) + "]";
}

const char* TypeName(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

void Expect(bool ok, const json& value, const std::string& where, const char* expected) {
  if (!ok) Fail(where, std::string("expected ") + expected + ", got " + TypeName(value));
}

// Refuses keys other than `known` (a null-terminated list).
void CheckKeys(const json& object, const std::string& where, const char* const* known) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool found = false;
    for (const char* const* k = known; *k != nullptr; ++k) found = found || it.key() == *k;
    if (!found) Fail(Key(where, it.key().c_str()), "unknown key", where.empty());
  }
}

const json* Find(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() ? &*it : nullptr;
}

std::string ReadString(const json& object, const char* key, const std::string& where) {
  const json* value = Find(object, key);
  if (value == nullptr) return std::string();
  Expect(value->is_string(), *value, Key(where, key), "a string");
  std::string text = value->get<std::string>();
  // Every text goes into a line of the file, as it is: a line break would
  // split that line and could forge others. The host's texts end at a NUL,
  // so one would cut the text short there (a render mesh named
  // "MCDBX\u0000..." would become a collision box).
  if (text.find_first_of("\r\n") != std::string::npos) {
    Fail(Key(where, key), "a line break cannot be written in the file");
  }
  if (text.find('\0') != std::string::npos) {
    Fail(Key(where, key), "a NUL character cannot be written in the file");
  }
  return text;
}

long long ReadInteger(const json& value, const std::string& where, long long low, long long high) {
  Expect(value.is_number_integer(), value, where, "an integer");
  long long n;
  if (value.is_number_unsigned()) {
    const auto u = value.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(high)) {
      Fail(where,
           std::to_string(u) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    }
    n = static_cast<long long>(u);
  } else {
    n = value.get<long long>();
  }
  if (n < low || n > high) {
    Fail(where,
         std::to_string(n) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
  }
  return n;
}

int ReadInt(const json& object, const char* key, const std::string& where, int fallback) {
  const json* value = Find(object, key);
  if (value == nullptr) return fallback;
  return static_cast<int>(ReadInteger(*value, Key(where, key), std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
}

float ToFloat(const json& value, const std::string& where) {
  Expect(value.is_number(), value, where, "a number");
  const double d = value.get<double>();
  // Values up to half a unit in the last place beyond FLT_MAX round to it:
  // FLT_MAX printed with the 9 digits that identify a float (3.40282347e38)
  // is such a value. The half-way point itself rounds to infinity.
  const double kRoundsToMax = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
  if (!std::isfinite(d) || std::fabs(d) >= kRoundsToMax) {
    Fail(where, value.dump() + " is outside single-precision range");
  }
  if (std::fabs(d) > FLT_MAX) return d < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(d);
}

float ReadFloat(const json& object, const char* key, const std::string& where, float fallback) {
  const json* value = Find(object, key);
  return value != nullptr ? ToFloat(*value, Key(where, key)) : fallback;
}

// Reads an array of `minCount` to `maxCount` numbers into `out`.
void ReadFloats(const json& object, const char* key, const std::string& where, float* out,
                size_t minCount, size_t maxCount) {
  const json* value = Find(object, key);
  if (value == nullptr) return;
  const std::string at = Key(where, key);
  Expect(value->is_array(), *value, at, "an array");
  if (value->size() < minCount || value->size() > maxCount) {
    const std::string count = minCount == maxCount
                                  ? std::to_string(minCount)
                                  : std::to_string(minCount) + " or " + std::to_string(maxCount);
    Fail(at, "expected " + count + " numbers, got " + std::to_string(value->size()));
  }
  for (size_t i = 0; i < value->size(); ++i) out[i] = ToFloat((*value)[i], Index(at, i));
}

const json* ReadArray(const json& object, const char* key, const std::string& where) {
  const json* value = Find(object, key);
  if (value != nullptr) Expect(value->is_array(), *value, Key(where, key), "an array");
  return value;
}

void ExpectObject(const json& value, const std::string& where) {
  Expect(value.is_object(), value, where, "an object");
}

msMaterial ReadMaterial(const json& object, const std::string& where) {
  static const char* const kKeys[] = {"name",      "ambient",      "diffuse",        "specular",
                                      "shininess", "transparency", "diffuseTexture", nullptr};
  ExpectObject(object, where);
  CheckKeys(object, where, kKeys);
  msMaterial material;
  material.name = ReadString(object, "name", where);
  ReadFloats(object, "ambient", where, material.ambient, 3, 4);
  ReadFloats(object, "diffuse", where, material.diffuse, 3, 4);
  ReadFloats(object, "specular", where, material.specular, 3, 4);
  material.shininess = ReadFloat(object, "shininess", where, 0.0f);
  material.transparency = ReadFloat(object, "transparency", where, 1.0f);
  material.diffuseTexture = ReadString(object, "diffuseTexture", where);
  return material;
}

msVertex ReadVertex(const json& object, const std::string& where) {
  static const char* const kKeys[] = {"position", "uv", "bone", "normal", nullptr};
  ExpectObject(object, where);
  CheckKeys(object, where, kKeys);
  msVertex vertex;
  ReadFloats(object, "position", where, vertex.position, 3, 3);
  ReadFloats(object, "uv", where, vertex.texCoords, 2, 2);
  vertex.boneIndex = ReadInt(object, "bone", where, -1);
  ReadFloats(object, "normal", where, vertex.normal, 3, 3);
  return vertex;
}

msTriangle ReadTriangle(const json& object, const std::string& where, size_t vertexCount) {
  static const char* const kKeys[] = {"corners", "smoothingGroup", nullptr};
  ExpectObject(object, where);
  CheckKeys(object, where, kKeys);
  msTriangle triangle;
  const json* corners = Find(object, "corners");
  if (corners == nullptr) Fail(Key(where, "corners"), "missing");
  const std::string at = Key(where, "corners");
  Expect(corners->is_array(), *corners, at, "an array");
  if (corners->size() != 3) {
    Fail(at, "expected 3 vertex indices, got " + std::to_string(corners->size()));
  }
  for (size_t c = 0; c < 3; ++c) {
    const std::string cornerAt = Index(at, c);
    const long long k = ReadInteger((*corners)[c], cornerAt, 0, 65535);
    if (static_cast<unsigned long long>(k) >= vertexCount) {
      Fail(cornerAt, std::to_string(k) + " is not below the mesh's " + std::to_string(vertexCount) +
                         " vertices");
    }
    triangle.corners[c] = static_cast<unsigned short>(k);
  }
  if (const json* group = Find(object, "smoothingGroup")) {
    triangle.smoothingGroup =
        static_cast<unsigned char>(ReadInteger(*group, Key(where, "smoothingGroup"), 0, 255));
  }
  return triangle;
}

// A render mesh's material index, written with each of its faces, is -1 (no
// material) or names one of the file's materials. The file's material list
// holds the model's materials, or one default material when the model has
// none, which index 0 then names. A collision mesh's faces are written
// without it, so its index is not read.
void CheckMaterialIndex(const msMesh& mesh, size_t materialCount, const std::string& where) {
  if (ase::IsCollisionMeshName(mesh.name.c_str())) return;
  const int index = mesh.materialIndex;
  const size_t inFile = materialCount > 0 ? materialCount : 1;
  if (index == -1 || (index >= 0 && static_cast<size_t>(index) < inFile)) return;
  Fail(where, std::to_string(index) +
                  (materialCount == 0
                       ? " is neither -1 nor 0 (the model has no materials)"
                       : " is neither -1 nor below the model's " + std::to_string(materialCount) +
                             (materialCount == 1 ? " material" : " materials")));
}

msMesh ReadMesh(const json& object, const std::string& where, size_t materialCount) {
  static const char* const kKeys[] = {"name", "materialIndex", "vertices", "triangles", nullptr};
  ExpectObject(object, where);
  CheckKeys(object, where, kKeys);
  msMesh mesh;
  mesh.name = ReadString(object, "name", where);
  mesh.materialIndex = ReadInt(object, "materialIndex", where, -1);
  CheckMaterialIndex(mesh, materialCount, Key(where, "materialIndex"));
  if (const json* vertices = ReadArray(object, "vertices", where)) {
    const std::string at = Key(where, "vertices");
    mesh.vertices.reserve(vertices->size());
    for (size_t j = 0; j < vertices->size(); ++j) {
      mesh.vertices.push_back(ReadVertex((*vertices)[j], Index(at, j)));
    }
  }
  if (const json* triangles = ReadArray(object, "triangles", where)) {
    const std::string at = Key(where, "triangles");
    mesh.triangles.reserve(triangles->size());
    for (size_t t = 0; t < triangles->size(); ++t) {
      mesh.triangles.push_back(ReadTriangle((*triangles)[t], Index(at, t), mesh.vertices.size()));
    }
  }
  return mesh;
}

void ReadModel(const json& root, msModel& model) {
  static const char* const kKeys[] = {"comment",   "fileName", "totalFrames", "boneCount",
                                      "materials", "meshes",   nullptr};
  if (!root.is_object()) {
    Fail("", std::string("expected an object at the top, got ") + TypeName(root), true);
  }
  CheckKeys(root, "", kKeys);
  model.comment = ReadString(root, "comment", "");
  model.fileName = ReadString(root, "fileName", "");
  model.totalFrames = ReadInt(root, "totalFrames", "", 0);
  model.boneCount = ReadInt(root, "boneCount", "", 0);
  if (const json* materials = ReadArray(root, "materials", "")) {
    model.materials.reserve(materials->size());
    for (size_t i = 0; i < materials->size(); ++i) {
      model.materials.push_back(ReadMaterial((*materials)[i], Index("materials", i)));
    }
  }
  if (const json* meshes = ReadArray(root, "meshes", "")) {
    model.meshes.reserve(meshes->size());
    for (size_t i = 0; i < meshes->size(); ++i) {
      model.meshes.push_back(ReadMesh((*meshes)[i], Index("meshes", i), model.materials.size()));
    }
  }
}

// Deepest nesting of arrays and objects in `text`, counting brackets outside
// strings. Exact for well-formed JSON; for malformed text the parser reports
// the fault unless this already found it too deep. One linear pass: a depth
// limit in nlohmann's parse callback would make every closing object scan
// its parent array, which is quadratic in the array's length.
int NestingDepth(const std::string& text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// nlohmann's messages begin with "[json.exception.parse_error.101] ".
std::string Plain(const char* message) {
  const char* text = message;
  if (text[0] == '[') {
    const char* end = std::strstr(text, "] ");
    if (end != nullptr) text = end + 2;
  }
  return text;
}

}  // namespace

ModelHandle ParseModelDescription(const std::string& text, std::string& error,
                                  bool* notADescription) {
  error.clear();
  if (notADescription != nullptr) *notADescription = false;
  try {
    if (NestingDepth(text) > kMaxDepth) {
      Fail("", "nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    const json root = json::parse(text);
    auto model = std::make_unique<msModel>();
    ReadModel(root, *model);
    return model.release();
  } catch (const Fault& fault) {
    error = fault.what();
    if (notADescription != nullptr) *notADescription = fault.notADescription;
  } catch (const json::exception& e) {
    error = "malformed JSON: " + Plain(e.what());
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  return nullptr;
}

ModelHandle LoadModelDescription(const std::string& path, std::string& error,
                                 bool* notADescription) {
  if (notADescription != nullptr) *notADescription = false;
  std::FILE* file = common::OpenFile(path, "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return nullptr;
  }
  // Refused by its size before anything is read; the count below also
  // catches a file that grows while it is read.
  unsigned long long size = 0;
  if (common::KindOfOpen(file, size) == common::FileKind::kRegular &&
      size > static_cast<unsigned long long>(kMaxFileSize)) {
    std::fclose(file);
    error = "larger than " + std::to_string(kMaxFileSize >> 20) + " MiB";
    return nullptr;
  }
  std::string text;
  char chunk[65536];
  bool failed = false;
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof chunk, file);
    if (n > 0) {
      if (static_cast<long long>(text.size() + n) > kMaxFileSize) {
        std::fclose(file);
        error = "larger than " + std::to_string(kMaxFileSize >> 20) + " MiB";
        return nullptr;
      }
      text.append(chunk, n);
    }
    if (n < sizeof chunk) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  const int readError = errno;
  std::fclose(file);
  if (failed) {
    error = std::strerror(readError != 0 ? readError : EIO);
    return nullptr;
  }
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    error = "the file is empty";
    return nullptr;
  }
  return ParseModelDescription(text, error, notADescription);
}

}  // namespace memhost
