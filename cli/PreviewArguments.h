// The command's preview options: --preview PNG, --preview-by
// smoothing|material and --preview-size WxH, into the preview's options.
#ifndef CLI_PREVIEW_ARGUMENTS_H
#define CLI_PREVIEW_ARGUMENTS_H

#include <string>

#include "Preview.h"

namespace cli {

// What the command line asks for: no picture while `pngPath` is empty.
struct PreviewRequest {
  std::string pngPath;
  preview::PreviewOptions options;
  bool optionSeen = false;  // --preview-by or --preview-size, refused without --preview
};

// True for the preview options, which take a value each.
bool IsPreviewOption(const std::string& option);

// Takes one such option with its value into `request`. Returns "" or, for a
// bad value, the usage error to print.
std::string TakePreviewOption(const std::string& option, const std::string& value,
                              PreviewRequest& request);

// Parses "WxH" (or "WXH") with both sides in preview::kMinSide..kMaxSide,
// written as plain digits.
bool ParsePreviewSize(const std::string& text, int& width, int& height);

}  // namespace cli

#endif  // CLI_PREVIEW_ARGUMENTS_H
