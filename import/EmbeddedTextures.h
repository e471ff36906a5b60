// Textures stored inside a 3D file, made into image files that can lie
// beside the ASE file: stored image bytes as the file holds them, raw
// texels encoded as PNG, each named after its material.
#ifndef IMPORT_EMBEDDED_TEXTURES_H
#define IMPORT_EMBEDDED_TEXTURES_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct aiTexture;

namespace sceneimport {

// One image file to write.
struct TextureImage {
  std::string extension;             // "png", "jpg", ... without the dot, lower case
  std::vector<unsigned char> bytes;  // the file's whole contents
};

// A texture stored inside the file, as the image file to write, and the
// host materials whose diffuse texture it is.
struct EmbeddedTexture {
  std::vector<int> materials;  // host material indices, in model order
  std::string materialName;    // the first one's name, to name the file after
  TextureImage image;
};

// A stored texture that is not written, and why.
struct RefusedTexture {
  std::string materialName;
  std::string reason;  // as ImageOfTexture says it
};

// Gathers the stored textures of a scene's materials, each once however
// many materials use it, from a file of `fileSize` bytes.
class EmbeddedTextureCollector {
 public:
  explicit EmbeddedTextureCollector(uint64_t fileSize) : fileSize_(fileSize) {}
  // Notes that host material `material`, called `materialName`, has
  // `texture` (owned by the scene, which outlives this call only) as its
  // diffuse texture: adds its image to `textures`, or the material to
  // `refused`.
  void Add(const aiTexture& texture, int material, const std::string& materialName,
           std::vector<EmbeddedTexture>& textures, std::vector<RefusedTexture>& refused);

 private:
  uint64_t fileSize_;
  // Each texture seen: its place in `textures`, or -1 and why it is refused.
  std::map<const aiTexture*, std::pair<long, std::string>> seen_;
};

// The image file of `texture`, read from a file of `fileSize` bytes. Stored
// bytes are taken as they are; their extension is named by the bytes
// themselves, never by the library's hint alone: a whole PNG or JPEG
// stream, or the mark that GIF, BMP, DDS, KTX, KTX2, WebP, TIFF, PSD, HDR
// and OpenEXR files start with. TGA, which has no mark, is taken when the
// hint says "tga" and the header holds values the format allows. Other
// bytes that the hint calls an image of some other kind get "bin", so that
// a hint such as "glb" never makes a file that reads as a model. Raw texels
// are encoded as PNG with their alpha. Returns "" and fills `image`, or
// says in one line why the texture is refused: no data, more bytes or
// texels claimed than the file holds, or stored bytes without a hint, or
// hinted as PNG or JPEG, that are no image stream of a known kind.
std::string ImageOfTexture(const aiTexture& texture, uint64_t fileSize, TextureImage& image);

// `rgba`, `width` x `height` pixels of four bytes each (red, green, blue,
// alpha), row by row from the top, as a PNG file (8-bit RGBA, no
// interlace). Returns false, leaving `png` empty, when there are no pixels
// or the image is too large for one PNG.
bool EncodePng(const unsigned char* rgba, uint32_t width, uint32_t height,
               std::vector<unsigned char>& png);

// A file name for the texture of a material called `materialName`: the
// name through the export's text rule, then made safe as a file name on
// Linux and on Windows alike (no separator, control character or one of
// : * ? " < > |, no leading dot or trailing dot or blank, at most 64 bytes,
// cut at a character boundary), "texture" when nothing is left. A name that
// Windows takes for a device whatever its extension ("nul.txt", "COM1",
// "CONIN$", "aux .x") gets "_" after the device word. Then `.extension`.
// When that name is among `taken` (compared without regard to case, as
// Windows does), "-2", "-3", ... is put before the extension until it is
// not.
std::string TextureFileName(const std::string& materialName, const std::string& extension,
                            const std::vector<std::string>& taken);

}  // namespace sceneimport

#endif  // IMPORT_EMBEDDED_TEXTURES_H
