/*
 * Turns the preview options, one per call, into fields of a PreviewRequest, and returns problems
 * as text for the caller to print. Options may come in any order, so optionSeen only records that
 * a tint or size was given; whether a picture path came too is checked after the last option.
 */
#include "PreviewArguments.h"

#include "WholeNumber.h"

namespace cli {

bool ParsePreviewSize(const std::string& text, int& width, int& height) {
  // The first x splits: "640x480x2" leaves "480x2" as the height, which is not plain digits.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  int w = 0;
  int h = 0;
  const std::string_view whole(text);
  if (!ParseWholeNumber(whole.substr(0, x), preview::kMinSide, preview::kMaxSide, w) ||
      !ParseWholeNumber(whole.substr(x + 1), preview::kMinSide, preview::kMaxSide, h)) {
    return false;
  }
  // Set only once both sides parse, so a refused size leaves the caller's values alone.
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
    // An empty path is never stored, so a non-empty one means an earlier --preview.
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
