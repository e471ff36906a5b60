// Bytes decoded into an arbitrary host model (any counts, texts with quotes,
// braces, line breaks and other control bytes or no terminator at the
// capacity, corner indices up to 65535, extreme floats) are exported, and the
// structure checker verifies the file.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FuzzExport.h"
#include "HostWrapper.h"
#include "MemModel.h"

namespace {

// Reads the fuzzer's bytes; past the end every read gives zeros.
class ByteReader {
 public:
  // The bytes are not copied, so `data` must outlive the reader.
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // `at_` stops at `size_`, so an input of any length, even none, decodes into a complete model
  // whose remaining fields come from zeros.
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() {
    // The first byte read ends up highest: 00 00 01 02 gives 258.
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
    return w;
  }
  int Int() {
    const uint32_t w = Word();
    int value;
    // Copies the bit pattern, so every 32-bit value can come out, negative ones included: four
    // bytes of 0xFF give -1.
    std::memcpy(&value, &w, sizeof value);
    return value;
  }

  // One byte picks the source. Values 0 to 18 index the palette, 19 to 127 take one more byte as a
  // small number of eighths, and 128 up take four bytes as raw float bits, which can be a NaN of
  // any payload. Past the end of the input the pick is 0, hence 0.0f.
  float Float() {
    static const float kPalette[] = {0.0f,
                                     -0.0f,
                                     1.0f,
                                     -1.0f,
                                     0.5f,
                                     FLT_MAX,
                                     -FLT_MAX,
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(),
                                     -std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::denorm_min(),
                                     -std::numeric_limits<float>::denorm_min(),
                                     FLT_MIN,
                                     4e-7f,
                                     -4e-7f,
                                     0.0078125f,
                                     1e30f,
                                     -123456.789f};
    constexpr size_t kPaletteSize = sizeof kPalette / sizeof kPalette[0];
    const uint8_t pick = Byte();
    if (pick < kPaletteSize) return kPalette[pick];
    // The byte is read as signed, so the range is -16 to 15.875; 0xF4 is -12 and gives -1.5.
    if (pick < 128) return static_cast<float>(static_cast<int8_t>(Byte())) / 8.0f;
    const uint32_t bits = Word();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // A text whose length is near the host buffer's `capacity` as often as
  // not, rich in the bytes that the export's text rule replaces.
  std::string Text(int capacity) {
    // Mode 0 gives a length one below, at or one above the capacity: 31, 32 or 33 for a capacity
    // of 32. Mode 1 stays below 8. The other two modes spread over 0 to capacity + 7, though a
    // single byte never gives more than 255.
    const uint8_t mode = Byte();
    size_t length;
    switch (mode % 4) {
      case 0:
        length = static_cast<size_t>(capacity - 1 + Byte() % 3);
        break;
      case 1:
        length = Byte() % 8;
        break;
      default:
        length = Byte() % static_cast<unsigned>(capacity + 8);
        break;
    }
    static const char kAlphabet[] = "\"\t\n\r\x01\x7f %\\{}*ABMCDXSPYabc019_-";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
      const uint8_t b = Byte();
      // The `- 1` leaves out the literal's terminating zero, so no text holds a zero byte inside.
      // Bytes from 128 up go in unchanged and need not form valid UTF-8.
      text.push_back(b < 128 ? kAlphabet[b % (sizeof kAlphabet - 1)] : static_cast<char>(b));
    }
    return text;
  }

  // A count that the host reports instead of `actual`, or none: over the
  // real count (null handles past the end) or below it, down to negative.
  std::optional<int> Reported(size_t actual) {
    // Five of the eight cases keep the real count. With a real count of 2, case 5 reports 3 to 10,
    // case 6 reports 1 down to -2, and case 7 reports -1 to -4 whatever the real count is.
    const int real = static_cast<int>(actual);
    switch (Byte() % 8) {
      case 5:
        return real + 1 + Byte() % 8;
      case 6:
        return real - 1 - Byte() % 4;
      case 7:
        return -1 - Byte() % 4;
      default:
        return std::nullopt;
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The host's faults that the bytes ask for: counts reported in place of the
// real ones, and texts left unterminated at the buffer's capacity.
struct MeshFaults {
  // An empty optional means that the host reports the real count.
  std::optional<int> vertexCount;
  std::optional<int> triangleCount;
};
struct ModelFaults {
  bool unterminatedTexts = false;
  std::optional<int> materialCount;
  std::optional<int> meshCount;
  // Holds one entry per real mesh, at the same index as in the model's `meshes`; ExpectationsFor
  // and Inject rely on that.
  std::vector<MeshFaults> meshes;
};

// Nothing is clamped, so a component can lie outside 0 to 1 or be infinite or NaN.
void ReadColour(ByteReader& in, float (&colour)[4]) {
  for (float& c : colour) c = in.Float();
}

// The order of the reads is the layout of the input. Moving, adding or dropping one changes what
// every stored input after that point decodes to.
msMesh ReadMesh(ByteReader& in, MeshFaults& faults) {
  static const char* const kPrefixes[] = {"",      "MCDBX", "MCDSP", "MCDCY",
                                          "MCDCX", "MCD",   "mcdbx", "MCDB"};
  msMesh mesh;
  // This byte serves twice: its low three bits pick the name prefix and its top bit says how the
  // material index is read.
  const uint8_t prefix = in.Byte();
  // The prefix comes on top of a text that may already fill the buffer, so the whole name can
  // exceed the capacity by several bytes.
  mesh.name = std::string(kPrefixes[prefix % 8]) + in.Text(MS_MAX_NAME);
  // The short form gives -1 to 4. ReadModel makes at most four materials, numbered 0 to 3, so this
  // covers no material, real ones and at least one past the end.
  mesh.materialIndex = (prefix & 0x80) != 0 ? in.Int() : static_cast<int>(in.Byte() % 6) - 1;
  const size_t vertexCount = in.Byte() % 17;
  for (size_t j = 0; j < vertexCount; ++j) {
    msVertex vertex;
    for (float& p : vertex.position) p = in.Float();
    for (float& t : vertex.texCoords) t = in.Float();
    vertex.boneIndex = static_cast<int8_t>(in.Byte());
    for (float& n : vertex.normal) n = in.Float();
    mesh.vertices.push_back(vertex);
  }
  const size_t triangleCount = in.Byte() % 17;
  for (size_t t = 0; t < triangleCount; ++t) {
    msTriangle triangle;
    const uint8_t mode = in.Byte();
    for (unsigned short& corner : triangle.corners) {
      // High byte first: 0x01 then 0x02 gives 258, which reduced for 5 vertices is corner 3. A
      // mesh without vertices must keep the raw value, since the remainder would divide by zero.
      const unsigned raw = (static_cast<unsigned>(in.Byte()) << 8) | in.Byte();
      // Mostly in range; the rest anywhere up to 65535.
      corner = static_cast<unsigned short>(
          (mode & 0x3) != 0 || vertexCount == 0 ? raw : raw % vertexCount);
    }
    triangle.smoothingGroup = in.Byte();
    mesh.triangles.push_back(triangle);
  }
  // Read after the lists are filled, because Reported works relative to the real sizes.
  faults.vertexCount = in.Reported(mesh.vertices.size());
  faults.triangleCount = in.Reported(mesh.triangles.size());
  return mesh;
}

std::unique_ptr<msModel> ReadModel(ByteReader& in, ModelFaults& faults) {
  auto model = std::make_unique<msModel>();
  // Bit 0 asks for unterminated texts and bits 1 and 2 choose how the bone count is made: none, 1
  // to 256, -1, or any integer. The other bits are ignored.
  const uint8_t flags = in.Byte();
  faults.unterminatedTexts = (flags & 1) != 0;
  switch ((flags >> 1) & 3) {
    case 0:
      model->boneCount = 0;
      break;
    case 1:
      model->boneCount = 1 + in.Byte();
      break;
    case 2:
      model->boneCount = -1;
      break;
    default:
      model->boneCount = in.Int();
      break;
  }
  model->totalFrames = in.Int();
  model->comment = in.Text(MS_MAX_COMMENT);
  model->fileName = in.Text(MS_MAX_PATH);
  const size_t materialCount = in.Byte() % 5;
  for (size_t i = 0; i < materialCount; ++i) {
    msMaterial material;
    material.name = in.Text(MS_MAX_NAME);
    ReadColour(in, material.ambient);
    ReadColour(in, material.diffuse);
    ReadColour(in, material.specular);
    material.shininess = in.Float();
    material.transparency = in.Float();
    material.diffuseTexture = in.Text(MS_MAX_PATH);
    model->materials.push_back(material);
  }
  // There are 1 to 6 real meshes. A model without meshes arises only through a reported mesh count
  // of 0 or less.
  const size_t meshCount = 1 + in.Byte() % 6;
  // Sized before the loop so that each ReadMesh call has its own entry to fill.
  faults.meshes.resize(meshCount);
  for (size_t i = 0; i < meshCount; ++i) model->meshes.push_back(ReadMesh(in, faults.meshes[i]));
  faults.materialCount = in.Reported(model->materials.size());
  faults.meshCount = in.Reported(model->meshes.size());
  return model;
}

// The count the host will give: the reported one if there is one, else the real one.
int CountOf(const std::optional<int>& reported, size_t actual) {
  return reported.has_value() ? *reported : static_cast<int>(actual);
}

// What the checker may expect of the export of `model`.
hardening::AseCheckOptions ExpectationsFor(const msModel& model, const ModelFaults& faults) {
  hardening::AseCheckOptions options;
  const int meshCount = CountOf(faults.meshCount, model.meshes.size());
  // A single negative count, on the model or on any mesh visited below, switches off both checks.
  bool negative = meshCount < 0 || CountOf(faults.materialCount, model.materials.size()) < 0;
  bool cornersInRange = true;
  // Stops at the real meshes even when more are reported, since those past the end have neither a
  // mesh nor a faults entry to read.
  for (int i = 0; i < meshCount && static_cast<size_t>(i) < model.meshes.size(); ++i) {
    const msMesh& mesh = model.meshes[static_cast<size_t>(i)];
    const MeshFaults& meshFaults = faults.meshes[static_cast<size_t>(i)];
    const int vertexCount = CountOf(meshFaults.vertexCount, mesh.vertices.size());
    const int triangleCount = CountOf(meshFaults.triangleCount, mesh.triangles.size());
    negative = negative || vertexCount < 0 || triangleCount < 0;
    for (int t = 0; t < triangleCount; ++t) {
      // Triangles past the real ones are null handles, read as corners 0.
      const bool real = static_cast<size_t>(t) < mesh.triangles.size();
      for (int c = 0; c < 3; ++c) {
        const int corner = real ? mesh.triangles[static_cast<size_t>(t)].corners[c] : 0;
        // Corners are held against the reported vertex count, not the real one: with 3 vertices
        // reported as 2, corner 2 is out of range. A null triangle's corner 0 still needs a count
        // of at least 1.
        cornersInRange = cornersInRange && corner < vertexCount;
      }
    }
  }
  // Counts that are wrong but not negative do not relax this: the file must then hold as many
  // entries as it states.
  options.countsMatchEntries = !negative;
  options.cornersNameVertices = !negative && cornersInRange;
  return options;
}

// Puts the faults that were read in place for `model`.
void Inject(msModel& model, const ModelFaults& read, testing_support::HostFaults& faults) {
  // The count faults are keyed by the addresses of the model and its meshes, so this must run once
  // the model is complete; a mesh added later could move the others and leave stale keys.
  faults.unterminatedTexts = read.unterminatedTexts;
  if (read.materialCount) faults.materialCount[&model] = *read.materialCount;
  if (read.meshCount) faults.meshCount[&model] = *read.meshCount;
  for (size_t i = 0; i < model.meshes.size(); ++i) {
    if (read.meshes[i].vertexCount)
      faults.vertexCount[&model.meshes[i]] = *read.meshes[i].vertexCount;
    if (read.meshes[i].triangleCount) {
      faults.triangleCount[&model.meshes[i]] = *read.meshes[i].triangleCount;
    }
  }
}

}  // namespace

// Decodes the model and its faults, puts the faults in place, then exports. The same `read` feeds
// both Inject and ExpectationsFor, so the checker expects just what the host was told to report.
// `faults` is declared after `model` and so is destroyed first, while the addresses it holds are
// still valid. A failure shows as an abort, not in the return value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  ModelFaults read;
  std::unique_ptr<msModel> model = ReadModel(in, read);
  testing_support::HostFaults faults;
  Inject(*model, read, faults);
  fuzzing::RequireWellFormedExport(model.get(), ExpectationsFor(*model, read));
  return 0;
}
