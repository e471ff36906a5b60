#include "PreviewArguments.h"

#include <charconv>

namespace cli {
namespace {

bool ParseSide(const char* begin, const char* end, int& side) {
  if (begin == end || *begin < '0' || *begin > '9') return false;  // no sign, no blank
  const auto result = std::from_chars(begin, end, side);
  return result.ec == std::errc() && result.ptr == end && side >= preview::kMinSide &&
         side <= preview::kMaxSide;
}

}  // namespace

bool ParsePreviewSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const char* begin = text.data();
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
    if (!request.pngPath.empty()) return "more than one preview path";
    if (value.empty()) return "the preview path is empty";
    request.pngPath = value;
    return "";
  }
  request.optionSeen = true;
  if (option == "--preview-by") {
    if (value == "smoothing") {
      request.options.tintBy = preview::TintBy::kSmoothingGroup;
    } else if (value == "material") {
      request.options.tintBy = preview::TintBy::kMaterialId;
    } else {
      return "--preview-by takes smoothing or material, not '" + value + "'";
    }
    return "";
  }
  if (option == "--preview-size") {
    if (!ParsePreviewSize(value, request.options.width, request.options.height)) {
      return "--preview-size takes WxH with sides of " + std::to_string(preview::kMinSide) +
             " to " + std::to_string(preview::kMaxSide) + " pixels, not '" + value + "'";
    }
    return "";
  }
  return "unknown option " + option;
}

}  // namespace cli
