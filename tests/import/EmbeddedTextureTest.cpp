// Textures stored inside a file as image files: the bytes kept as stored,
// raw texels encoded as PNG, claims beyond the file refused, and the names
// made safe and unique.
#include <assimp/texture.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "EmbeddedTextures.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// A texture as the library hands it out, over bytes the test keeps.
class Texture {
 public:
  // Stored bytes (mHeight 0), with the library's format hint.
  Texture(const Bytes& bytes, const char* hint) : data_(bytes) {
    texture_.mWidth = static_cast<unsigned>(bytes.size());
    texture_.mHeight = 0;
    std::strncpy(texture_.achFormatHint, hint, sizeof texture_.achFormatHint - 1);
    texture_.pcData = reinterpret_cast<aiTexel*>(data_.data());
  }
  // Raw texels, four bytes each (b, g, r, a).
  Texture(unsigned width, unsigned height, const Bytes& texels) : data_(texels) {
    texture_.mWidth = width;
    texture_.mHeight = height;
    texture_.pcData = reinterpret_cast<aiTexel*>(data_.data());
  }
  ~Texture() { texture_.pcData = nullptr; }  // the bytes are the test's
  aiTexture& get() { return texture_; }

 private:
  Bytes data_;
  aiTexture texture_;
};

struct Chunk {
  std::string type;
  Bytes data;
};

// The chunks of a PNG file, each one's CRC checked; empty when the
// signature, a length or a CRC is wrong.
std::vector<Chunk> PngChunks(const Bytes& png) {
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) return {};
  std::vector<Chunk> chunks;
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t length = BigEndian32(&png[at]);
    if (length > png.size() - at - 12) return {};
    Chunk chunk{std::string(png.begin() + static_cast<long>(at) + 4,
                            png.begin() + static_cast<long>(at) + 8),
                Bytes(png.begin() + static_cast<long>(at) + 8,
                      png.begin() + static_cast<long>(at + 8 + length))};
    const uLong crc = crc32(0L, &png[at + 4], 4 + length);
    if (crc != BigEndian32(&png[at + 8 + length])) return {};
    chunks.push_back(chunk);
    at += 12 + length;
  }
  return at == png.size() ? chunks : std::vector<Chunk>{};
}

// The RGBA pixels of a PNG made by EncodePng (filter type 0 on each row),
// checked against its header; empty on any fault.
Bytes PngPixels(const Bytes& png, uint32_t width, uint32_t height) {
  const std::vector<Chunk> chunks = PngChunks(png);
  if (chunks.size() != 3 || chunks[0].type != "IHDR" || chunks[1].type != "IDAT" ||
      chunks[2].type != "IEND" || !chunks[2].data.empty()) {
    return {};
  }
  const Bytes header = {static_cast<unsigned char>(width >> 24),
                        static_cast<unsigned char>(width >> 16),
                        static_cast<unsigned char>(width >> 8),
                        static_cast<unsigned char>(width),
                        static_cast<unsigned char>(height >> 24),
                        static_cast<unsigned char>(height >> 16),
                        static_cast<unsigned char>(height >> 8),
                        static_cast<unsigned char>(height),
                        8,
                        6,
                        0,
                        0,
                        0};
  if (chunks[0].data != header) return {};
  Bytes raw(height * (1 + 4 * width));
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, chunks[1].data.data(), chunks[1].data.size()) != Z_OK ||
      rawSize != raw.size()) {
    return {};
  }
  Bytes pixels;
  for (uint32_t y = 0; y < height; ++y) {
    const unsigned char* row = &raw[y * (1 + 4 * width)];
    if (row[0] != 0) return {};
    pixels.insert(pixels.end(), row + 1, row + 1 + 4 * width);
  }
  return pixels;
}

// A PNG of one transparent pixel: its signature, header, data and end, the
// CRCs as the format defines them.
Bytes OnePixelPng() {
  std::vector<unsigned char> png;
  EXPECT_TRUE(sceneimport::EncodePng(Bytes{0, 0, 0, 0}.data(), 1, 1, png));
  return png;
}

// The start of a JPEG file: start of image, a JFIF segment, a start of scan
// with its header, then entropy-coded bytes and the end of image.
Bytes SmallJpeg() {
  Bytes jpeg = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 'J', 'F', 'I', 'F',
                0,    1,    1,    0,    0,    1,    0,   1,   0,   0};
  const Bytes scan = {0xff, 0xda, 0x00, 0x08, 1, 1, 0, 0, 0x3f, 0, 0x12, 0x34, 0xff, 0xd9};
  jpeg.insert(jpeg.end(), scan.begin(), scan.end());
  return jpeg;
}

TEST(EncodePng, WritesPixelsAPngReaderGetsBack) {
  const Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0,  255, 0,
                        1,   2, 3, 4,   5, 6,   7, 8,   9, 10, 11,  12};
  Bytes png;
  ASSERT_TRUE(sceneimport::EncodePng(pixels.data(), 3, 2, png));
  EXPECT_EQ(PngPixels(png, 3, 2), pixels);
  EXPECT_FALSE(sceneimport::EncodePng(pixels.data(), 0, 2, png));
  EXPECT_TRUE(png.empty());
  EXPECT_FALSE(sceneimport::EncodePng(pixels.data(), 1u << 16, 1u << 16, png));  // 16 GiB of pixels
}

TEST(ImageOfTexture, KeepsStoredPngAndJpegBytesAsTheyAre) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* hint;
    const char* extension;
  } cases[] = {
      {"png", OnePixelPng(), "png", "png"},
      // The bytes say what they are, whatever the hint.
      {"png hinted as jpg", OnePixelPng(), "jpg", "png"},
      {"jpeg", SmallJpeg(), "jpg", "jpg"},
      {"jpeg without hint", SmallJpeg(), "", "jpg"},
      // Another format the library names is written as stored.
      {"bmp", Of("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0"), "bmp", "bmp"},
      {"tga", Of(std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x01\0\x01\0\x20\0\0\0\0\0", 22)), "tga",
       "tga"},
  };
  for (Case& c : cases) {
    Texture texture(c.bytes, c.hint);
    sceneimport::TextureImage image;
    EXPECT_EQ(sceneimport::ImageOfTexture(texture.get(), 1000, image), "") << c.name;
    EXPECT_EQ(image.extension, c.extension) << c.name;
    EXPECT_EQ(image.bytes, c.bytes) << c.name;
  }
}

TEST(ImageOfTexture, NamesTheExtensionByTheBytesNeverByTheHintAlone) {
  const std::string tga("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x01\0\x18\0", 18);
  std::string badTga = tga;
  badTga[2] = '\x07';  // no image type of the format
  struct Case {
    const char* name;
    Bytes bytes;
    const char* hint;
    const char* extension;
  } cases[] = {
      {"gif hinted as ase", Of(std::string("GIF89a\x01\0\x01\0", 10)), "ase", "gif"},
      {"gif87a", Of(std::string("GIF87a\x01\0\x01\0", 10)), "", "gif"},
      {"png hinted as glb", OnePixelPng(), "glb", "png"},
      {"jpeg hinted as obj", SmallJpeg(), "obj", "jpg"},
      {"dds", Of(std::string("DDS |\0\0\0", 8)), "", "dds"},
      {"ktx", Of("\xabKTX 11\xbb\r\n\x1a\n\x01\x02\x03\x04"), "ktx", "ktx"},
      {"ktx2 hinted as ktx", Of(std::string("\xabKTX 20\xbb\r\n\x1a\n\0\0\0\0", 16)), "ktx",
       "ktx2"},
      {"webp", Of(std::string("RIFF\x1a\0\0\0WEBPVP8L", 16)), "fbx", "webp"},
      {"riff of another form", Of(std::string("RIFF\x1a\0\0\0WAVEfmt ", 16)), "webp", "bin"},
      {"tiff little-endian", Of(std::string("II*\0\x08\0\0\0", 8)), "", "tif"},
      {"tiff big-endian", Of(std::string("MM\0*\0\0\0\x08", 8)), "", "tif"},
      {"psd", Of(std::string("8BPS\0\x01", 6)), "", "psd"},
      {"hdr", Of("#?RADIANCE\n"), "", "hdr"},
      {"exr", Of(std::string("\x76\x2f\x31\x01\x02\0\0\0", 8)), "", "exr"},
      {"bmp hinted as 3ds", Of(std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0", 14)), "3ds", "bmp"},
      {"tga", Of(tga), "tga", "tga"},
      // TGA has no mark: its hint and a header it could have, or bytes of no known kind.
      {"tga header without the hint", Of(tga), "dae", "bin"},
      {"tga hint over another header", Of(badTga), "tga", "bin"},
      {"tga hint over too few bytes", Of(tga.substr(0, 17)), "tga", "bin"},
      {"unknown bytes hinted as ase", Of("QOIF89a"), "ase", "bin"},
      {"unknown bytes hinted as glb", Of("QOIF89a"), "glb", "bin"},
  };
  for (Case& c : cases) {
    Texture texture(c.bytes, c.hint);
    sceneimport::TextureImage image;
    EXPECT_EQ(sceneimport::ImageOfTexture(texture.get(), 1000, image), "") << c.name;
    EXPECT_EQ(image.extension, c.extension) << c.name;
    EXPECT_EQ(image.bytes, c.bytes) << c.name;
  }
}

TEST(ImageOfTexture, RefusesWhatIsNoWholeImageOrClaimsMoreThanTheFile) {
  Bytes cutPng = OnePixelPng();
  cutPng.resize(cutPng.size() - 6);  // the end chunk cut short
  Bytes longChunk = OnePixelPng();
  longChunk[8 + 8 + 13 + 4 + 3] = 0xff;  // the data chunk's length, past the end
  Bytes cutJpeg = SmallJpeg();
  cutJpeg.resize(12);  // inside the JFIF segment
  struct Case {
    const char* name;
    Bytes bytes;
    const char* hint;
    uint64_t fileSize;
    const char* reason;
  } cases[] = {
      {"png cut short", cutPng, "png", 1000, "the texture's PNG stream is cut short or damaged"},
      {"png chunk too long", longChunk, "png", 1000,
       "the texture's PNG stream is cut short or damaged"},
      {"jpeg cut short", cutJpeg, "jpg", 1000, "the texture's JPEG stream is cut short or damaged"},
      {"not png", Of("QOIF89a"), "png", 1000,
       "the texture's bytes are not the png image they claim to be"},
      {"not jpeg", Of("QOIF89a"), "jpeg", 1000,
       "the texture's bytes are not the jpeg image they claim to be"},
      {"unknown", Of("QOIF89a"), "", 1000, "the texture's bytes are of no known image format"},
      {"hint of other bytes", Of("QOIF89a"), "g/f", 1000,
       "the texture's bytes are of no known image format"},
      {"beyond the file", SmallJpeg(), "jpg", 33,
       "the texture claims 34 bytes, more than the file's 33"},
  };
  for (Case& c : cases) {
    Texture texture(c.bytes, c.hint);
    sceneimport::TextureImage image;
    EXPECT_EQ(sceneimport::ImageOfTexture(texture.get(), c.fileSize, image), c.reason) << c.name;
    EXPECT_TRUE(image.bytes.empty()) << c.name;
  }
}

TEST(ImageOfTexture, EncodesRawTexelsAsPngInRgbaOrder) {
  // b, g, r, a for each of 2 x 2 texels.
  Texture texture(2, 2, {10, 20, 30, 40, 50, 60, 70, 80, 1, 2, 3, 4, 5, 6, 7, 8});
  sceneimport::TextureImage image;
  ASSERT_EQ(sceneimport::ImageOfTexture(texture.get(), 100, image), "");
  EXPECT_EQ(image.extension, "png");
  EXPECT_EQ(PngPixels(image.bytes, 2, 2),
            (Bytes{30, 20, 10, 40, 70, 60, 50, 80, 3, 2, 1, 4, 7, 6, 5, 8}));

  // Each texel takes at least a byte of the file: 4 texels in 3 bytes is a lie.
  Texture liar(2, 2, Bytes(16, 0));
  EXPECT_EQ(sceneimport::ImageOfTexture(liar.get(), 3, image),
            "the texture claims 2 x 2 texels, more than the file's 3 bytes hold");
  Texture empty(Bytes{}, "png");
  EXPECT_EQ(sceneimport::ImageOfTexture(empty.get(), 3, image), "the texture holds no data");
}

TEST(TextureFileName, MakesTheMaterialNameSafeAndUnique) {
  const std::string longName(70, 'a');
  const std::string accentAtCut = std::string(63, 'a') + "\xc3\xa9" + "z";
  struct Case {
    std::string material;
    std::vector<std::string> taken;
    std::string expected;
  } cases[] = {
      {"Wood", {}, "Wood.png"},
      {"Wood", {"wood.PNG"}, "Wood-2.png"},
      {"Wood", {"Wood.png", "Wood-2.png", "Other.png"}, "Wood-3.png"},
      {"a/b\\c:d*e?f<g>h|i", {}, "a_b_c_d_e_f_g_h_i.png"},
      // The text rule first: quotes as apostrophes, control characters as blanks.
      {"\"Steel\"\tplate\n", {}, "'Steel' plate.png"},
      {"..hidden", {}, "hidden.png"},
      {"trailing. .", {}, "trailing.png"},
      {"", {}, "texture.png"},
      {"...", {}, "texture.png"},
      {"", {"texture.png"}, "texture-2.png"},
      {"con", {}, "con_.png"},
      {"LPT1", {}, "LPT1_.png"},
      {"COM10", {}, "COM10.png"},
      // A device name with any extension, blanks after it, or in any case.
      {"nul.txt", {}, "nul_.txt.png"},
      {"con.x", {}, "con_.x.png"},
      {"CONIN$", {}, "CONIN$_.png"},
      {"CONOUT$", {}, "CONOUT$_.png"},
      {"conout$.a", {}, "conout$_.a.png"},
      {"Lpt9.a.b", {}, "Lpt9_.a.b.png"},
      {"aux .x", {}, "aux_ .x.png"},
      {"PRN  ", {}, "PRN_.png"},
      {"com0", {}, "com0_.png"},
      {"LPT0.tga", {}, "LPT0_.tga.png"},
      {"COM\xc2\xb9", {}, "COM\xc2\xb9_.png"},
      {"lpt\xc2\xb2.x", {}, "lpt\xc2\xb2_.x.png"},
      {"LPT\xc2\xb3", {}, "LPT\xc2\xb3_.png"},
      {"nul.txt", {"nul_.txt.png"}, "nul_.txt-2.png"},
      // Not device names: more after the word, or another superscript.
      {"nulx.txt", {}, "nulx.txt.png"},
      {"con x", {}, "con x.png"},
      {"conin", {}, "conin.png"},
      {"COM\xc2\xb4", {}, "COM\xc2\xb4.png"},
      {"lpt", {}, "lpt.png"},
      {longName, {}, std::string(64, 'a') + ".png"},
      {accentAtCut, {}, std::string(63, 'a') + ".png"},
      {"Caf\xc3\xa9", {}, "Caf\xc3\xa9.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sceneimport::TextureFileName(c.material, "png", c.taken), c.expected) << c.material;
  }
  EXPECT_EQ(sceneimport::TextureFileName("Wood", "jpg", {"Wood.png"}), "Wood.jpg");
}

}  // namespace
