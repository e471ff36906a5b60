/*
 * Turns the text of the --preview options into a request and picks the faces a picture draws.
 * TakePreviewOption passes a size to ParsePreviewSize, which checks both sides with ParseSide; an
 * empty result means the value was taken, other text says why not.
 */
#include <charconv>
#include <cstdint>

#include "Preview.h"

namespace preview {
namespace {

bool ParseSide(const char* begin, const char* end, int& side) {
  if (begin == end || *begin < '0' || *begin > '9') return false;  // no sign, no blank
  const auto result = std::from_chars(begin, end, side);
  // The ptr test refuses trailing text, so 800x600x2 fails on its second side; a number too large
  // for int fails by ec.
  return result.ec == std::errc() && result.ptr == end && side >= kMinSide && side <= kMaxSide;
}

}  // namespace

bool ParsePreviewSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const char* begin = text.data();
  // Locals, so a refused size leaves the caller's width and height unchanged.
  int w = 0;
  int h = 0;
  if (!ParseSide(begin, begin + x, w) || !ParseSide(begin + x + 1, begin + text.size(), h)) {
    return false;
  }
  width = w;
  height = h;
  return true;
}

bool IsPreviewOption(const std::string& option) {
  return option == "--preview" || option == "--preview-by" || option == "--preview-size";
}

std::string TakePreviewOption(const std::string& option, const std::string& value,
                              PreviewRequest& request) {
  if (option == "--preview") {
    // A repeated path is refused, while a later tint or size replaces the earlier one.
    if (!request.pngPath.empty()) return "more than one preview path";
    if (value.empty()) return "the preview path is empty";
    request.pngPath = value;
    return "";
  }
  request.optionSeen = true;
  if (option == "--preview-by") {
    if (value == "smoothing") {
      request.options.tintBy = TintBy::kSmoothingGroup;
    } else if (value == "material") {
      request.options.tintBy = TintBy::kMaterialId;
    } else {
      return "--preview-by takes smoothing or material, not '" + value + "'";
    }
    return "";
  }
  if (option == "--preview-size") {
    if (!ParsePreviewSize(value, request.options.width, request.options.height)) {
      return "--preview-size takes WxH with sides of " + std::to_string(kMinSide) + " to " +
             std::to_string(kMaxSide) + " pixels, not '" + value + "'";
    }
    return "";
  }
  return "unknown option " + option;
}

std::vector<size_t> SampleFaces(size_t count, size_t limit) {
  const size_t drawn = count <= limit ? count : limit;
  std::vector<size_t> faces(drawn);
  for (size_t i = 0; i < drawn; ++i) {
    // Ten faces with a limit of four give 0, 2, 5, 7. The product is 64-bit because it can exceed
    // a 32-bit size_t.
    faces[i] = static_cast<size_t>(static_cast<uint64_t>(i) * count / drawn);
  }
  return faces;
}

}  // namespace preview
