#include "EmbeddedTextures.h"

#include <assimp/texture.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "TextRule.h"

namespace sceneimport {
namespace {

uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

bool StartsWith(const std::vector<unsigned char>& bytes, const char* magic, size_t size) {
  return bytes.size() >= size && std::memcmp(bytes.data(), magic, size) == 0;
}

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Whether `bytes` hold a PNG stream whose chunks all lie within them, from
// the header to the end chunk.
bool IsWholePng(const std::vector<unsigned char>& bytes) {
  if (!StartsWith(bytes, kPngSignature, 8)) return false;
  size_t at = 8;
  bool first = true;
  while (bytes.size() - at >= 12) {
    const uint32_t length = BigEndian32(&bytes[at]);
    const unsigned char* type = &bytes[at + 4];
    if (length > bytes.size() - at - 12) return false;
    if (first && (std::memcmp(type, "IHDR", 4) != 0 || length != 13)) return false;
    first = false;
    if (std::memcmp(type, "IEND", 4) == 0) return true;
    at += 12 + size_t{length};
  }
  return false;
}

// Whether `bytes` hold a JPEG stream whose header segments all lie within
// them, up to the start of the scan.
bool IsWholeJpeg(const std::vector<unsigned char>& bytes) {
  if (!StartsWith(bytes, "\xff\xd8\xff", 3)) return false;
  size_t at = 2;
  while (bytes.size() - at >= 4) {
    if (bytes[at] != 0xff) return false;
    const unsigned char marker = bytes[at + 1];
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    const size_t length = size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    if (length < 2 || length > bytes.size() - at - 2) return false;
    if (marker == 0xda) return true;  // start of scan: entropy-coded data follows
    at += 2 + length;
  }
  return false;
}

// The library's format hint in lower case, or "" when it is not an
// extension of letters and digits.
std::string HintExtension(const aiTexture& texture) {
  std::string hint;
  for (size_t i = 0; i < sizeof texture.achFormatHint && texture.achFormatHint[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(texture.achFormatHint[i]);
    if (!std::isalnum(c)) return "";
    hint += static_cast<char>(std::tolower(c));
  }
  return hint;
}

// The extension of an image format that `bytes` start with the mark of, or
// "" when they start with none known. PNG and JPEG are checked whole before.
std::string MarkedExtension(const std::vector<unsigned char>& bytes) {
  struct Mark {
    const char* bytes;
    size_t size;
    const char* extension;
  };
  static const Mark kMarks[] = {
      {"GIF87a", 6, "gif"},
      {"GIF89a", 6, "gif"},
      {"DDS ", 4, "dds"},
      {"\xabKTX 11\xbb\r\n\x1a\n", 12, "ktx"},
      {"\xabKTX 20\xbb\r\n\x1a\n", 12, "ktx2"},
      {"II*\0", 4, "tif"},
      {"MM\0*", 4, "tif"},
      {"8BPS", 4, "psd"},
      {"#?RADIANCE", 10, "hdr"},
      {"#?RGBE", 6, "hdr"},
      {"\x76\x2f\x31\x01", 4, "exr"},
  };
  for (const Mark& mark : kMarks) {
    if (StartsWith(bytes, mark.bytes, mark.size)) return mark.extension;
  }
  // A RIFF container whose form is WebP.
  if (StartsWith(bytes, "RIFF", 4) && bytes.size() >= 12 &&
      std::memcmp(&bytes[8], "WEBP", 4) == 0) {
    return "webp";
  }
  if (StartsWith(bytes, "BM", 2)) return "bmp";
  return "";
}

// Whether `bytes` start with a header a TGA file could have: TGA has no
// mark of its own, so the library's hint names it and the header's fields
// must hold values the format allows.
bool IsPlausibleTga(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < 18) return false;
  const unsigned char colourMapType = bytes[1], imageType = bytes[2], depth = bytes[16];
  const bool mapped = imageType == 1 || imageType == 9;
  const bool known =
      mapped || imageType == 2 || imageType == 3 || imageType == 10 || imageType == 11;
  const unsigned width = bytes[12] | unsigned{bytes[13]} << 8;
  const unsigned height = bytes[14] | unsigned{bytes[15]} << 8;
  return known && (colourMapType == 1 || (colourMapType == 0 && !mapped)) && width > 0 &&
         height > 0 && (depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32);
}

void AppendChunk(std::vector<unsigned char>& png, const char* type,
                 const std::vector<unsigned char>& data) {
  const uint32_t length = static_cast<uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    png.push_back(static_cast<unsigned char>(length >> shift));
  const size_t typeAt = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, &png[typeAt], static_cast<uInt>(4 + data.size()));
  for (int shift = 24; shift >= 0; shift -= 8)
    png.push_back(static_cast<unsigned char>(crc >> shift));
}

// Bytes of decoded pixels that one PNG here may hold: a bound well above
// any texture, which keeps every size below within zlib's 32-bit counts.
constexpr uint64_t kMaxPngPixelBytes = uint64_t{1} << 30;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The length of the device word that `name` starts with when Windows takes
// a file of that name for a device, else 0: the name's part before its
// first dot, with the blanks at its end left off, is CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, or COM or LPT and a digit or a superscript one, two or
// three (UTF-8), in any case. So "nul.txt", "Lpt9.a.b" and "aux .x" all
// name devices there, whatever follows.
size_t DeviceWordLength(const std::string& name) {
  std::string word = LowerCase(name.substr(0, name.find('.')));
  while (!word.empty() && word.back() == ' ') word.pop_back();
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
    if (word == device) return word.size();
  }
  if (word.compare(0, 3, "com") != 0 && word.compare(0, 3, "lpt") != 0) return 0;
  const std::string number = word.substr(3);
  const bool digit = number.size() == 1 && number[0] >= '0' && number[0] <= '9';
  const bool superscript = number == "\xc2\xb9" || number == "\xc2\xb2" || number == "\xc2\xb3";
  return digit || superscript ? word.size() : 0;
}

// Bytes a texture's name may take before its number and extension.
constexpr size_t kMaxNameBytes = 64;

}  // namespace

bool EncodePng(const unsigned char* rgba, uint32_t width, uint32_t height,
               std::vector<unsigned char>& png) {
  png.clear();
  if (rgba == nullptr || width == 0 || height == 0) return false;
  const uint64_t rowBytes = 1 + uint64_t{width} * 4;
  if (rowBytes * height > kMaxPngPixelBytes) return false;
  // Each row with filter type 0 (none) before it.
  std::vector<unsigned char> raw(static_cast<size_t>(rowBytes * height));
  for (uint32_t y = 0; y < height; ++y) {
    unsigned char* row = &raw[static_cast<size_t>(rowBytes * y)];
    row[0] = 0;
    std::memcpy(row + 1, rgba + static_cast<size_t>(y) * width * 4, size_t{width} * 4);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return false;
  }
  packed.resize(packedSize);

  std::vector<unsigned char> header;
  for (const uint32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      header.push_back(static_cast<unsigned char>(value >> shift));
  }
  // 8 bits per channel, colour type 6 (RGBA), deflate, adaptive filters, no interlace.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  png.assign(kPngSignature, kPngSignature + 8);
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", {});
  return true;
}

std::string ImageOfTexture(const aiTexture& texture, uint64_t fileSize, TextureImage& image) {
  image = TextureImage();
  if (texture.pcData == nullptr || texture.mWidth == 0) return "the texture holds no data";
  if (texture.mHeight == 0) {
    // Stored bytes, mWidth of them.
    if (texture.mWidth > fileSize) {
      return "the texture claims " + std::to_string(texture.mWidth) +
             " bytes, more than the file's " + std::to_string(fileSize);
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(texture.pcData);
    image.bytes.assign(data, data + texture.mWidth);
    const std::string hint = HintExtension(texture);
    if (StartsWith(image.bytes, kPngSignature, 8)) {
      if (IsWholePng(image.bytes)) {
        image.extension = "png";
        return "";
      }
      image.bytes.clear();
      return "the texture's PNG stream is cut short or damaged";
    }
    if (StartsWith(image.bytes, "\xff\xd8\xff", 3)) {
      if (IsWholeJpeg(image.bytes)) {
        image.extension = "jpg";
        return "";
      }
      image.bytes.clear();
      return "the texture's JPEG stream is cut short or damaged";
    }
    // The extension is the bytes' own: the hint comes from the file (a MIME
    // type in glTF) and may say anything, a 3D format's extension among them.
    image.extension = MarkedExtension(image.bytes);
    if (!image.extension.empty()) return "";
    if (hint == "tga" && IsPlausibleTga(image.bytes)) {
      image.extension = "tga";
      return "";
    }
    if (hint.empty() || hint == "png" || hint == "jpg" || hint == "jpeg") {
      image.bytes.clear();
      return hint.empty() ? "the texture's bytes are of no known image format"
                          : "the texture's bytes are not the " + hint + " image they claim to be";
    }
    // Bytes the file calls an image of some other kind, kept as they are
    // under a name no program takes for an image of a kind it is not.
    image.extension = "bin";
    return "";
  }
  // Raw texels: each takes at least a byte of the file.
  const uint64_t texels = uint64_t{texture.mWidth} * texture.mHeight;
  if (texels > fileSize) {
    return "the texture claims " + std::to_string(texture.mWidth) + " x " +
           std::to_string(texture.mHeight) + " texels, more than the file's " +
           std::to_string(fileSize) + " bytes hold";
  }
  std::vector<unsigned char> rgba(static_cast<size_t>(texels) * 4);
  for (size_t i = 0; i < texels; ++i) {
    const aiTexel& texel = texture.pcData[i];
    rgba[4 * i] = texel.r;
    rgba[4 * i + 1] = texel.g;
    rgba[4 * i + 2] = texel.b;
    rgba[4 * i + 3] = texel.a;
  }
  if (!EncodePng(rgba.data(), texture.mWidth, texture.mHeight, image.bytes)) {
    return "the texture is too large to write as PNG";
  }
  image.extension = "png";
  return "";
}

void EmbeddedTextureCollector::Add(const aiTexture& texture, int material,
                                   const std::string& materialName,
                                   std::vector<EmbeddedTexture>& textures,
                                   std::vector<RefusedTexture>& refused) {
  const auto found = seen_.find(&texture);
  if (found != seen_.end()) {
    if (found->second.first >= 0) {
      textures[static_cast<size_t>(found->second.first)].materials.push_back(material);
    } else {
      refused.push_back(RefusedTexture{materialName, found->second.second});
    }
    return;
  }
  EmbeddedTexture embedded;
  const std::string reason = ImageOfTexture(texture, fileSize_, embedded.image);
  if (!reason.empty()) {
    seen_.emplace(&texture, std::make_pair(-1L, reason));
    refused.push_back(RefusedTexture{materialName, reason});
    return;
  }
  seen_.emplace(&texture, std::make_pair(static_cast<long>(textures.size()), std::string()));
  embedded.materials.push_back(material);
  embedded.materialName = materialName;
  textures.push_back(std::move(embedded));
}

std::string TextureFileName(const std::string& materialName, const std::string& extension,
                            const std::vector<std::string>& taken) {
  std::string name = materialName;
  ase::MakeQuotedText(name.data());
  for (char& c : name) {
    if (std::strchr("/\\:*?\"<>|", c) != nullptr) c = '_';
  }
  const auto trimmed = [](char c) { return c == '.' || c == ' '; };
  name.erase(
      0, static_cast<size_t>(std::find_if_not(name.begin(), name.end(), trimmed) - name.begin()));
  if (name.size() > kMaxNameBytes) {
    size_t cut = kMaxNameBytes;
    while (cut > 0 && IsUtf8Continuation(name[cut])) --cut;
    name.resize(cut);
  }
  while (!name.empty() && trimmed(name.back())) name.pop_back();
  if (name.empty()) name = "texture";
  if (const size_t device = DeviceWordLength(name)) name.insert(device, "_");

  std::vector<std::string> takenLower;
  for (const std::string& t : taken) takenLower.push_back(LowerCase(t));
  std::string candidate = name + "." + extension;
  for (int number = 2;
       std::find(takenLower.begin(), takenLower.end(), LowerCase(candidate)) != takenLower.end();
       ++number) {
    candidate = name + "-" + std::to_string(number) + "." + extension;
  }
  return candidate;
}

}  // namespace sceneimport
