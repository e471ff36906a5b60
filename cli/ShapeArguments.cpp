/*
 * Checks and stores the options on the model's shape, one option with its value per call.
 * IsShapeOption and TakeShapeOption each list the names, so a new option goes into both. The seen
 * flags live in the request, so one request must serve the whole command line for a repeat to be
 * noticed.
 */
#include "ShapeArguments.h"

#include <charconv>
#include <cmath>

#include "WholeNumber.h"

namespace cli {

bool ParseFiniteNumber(const std::string& text, double& value) {
  // from_chars would also take a minus sign, "inf" and "nan"; the test of the first character
  // turns them away, so an accepted number is never negative.
  if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) return false;
  double parsed = 0.0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, parsed);
  // The number must use up the text: "2x" stops at the x and is refused, as is "1e999", which is
  // out of range.
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool IsShapeOption(const std::string& option) {
  return option == "--scale" || option == "--origin" || option == "--max-triangles" ||
         option == "--simplify-error" || option == "--smoothing-angle";
}

std::string TakeShapeOption(const std::string& option, const std::string& value,
                            ShapeRequest& request) {
  // Sets the flag and returns what it was, so an option counts as given even when its value is
  // then refused.
  const auto twice = [&](bool& seen) {
    const bool was = seen;
    seen = true;
    return was;
  };
  if (option == "--scale") {
    if (twice(request.scaleSeen)) return "more than one --scale";
    // A "0" parses and is already stored when the second test refuses it, so the request is not to
    // be used after an error.
    if (!ParseFiniteNumber(value, request.scale) || !(request.scale > 0.0)) {
      return "--scale takes a finite number above 0, not '" + value + "'";
    }
    return "";
  }
  if (option == "--origin") {
    if (twice(request.originSeen)) return "more than one --origin";
    if (value == "keep") {
      request.origin = memhost::Origin::kKeep;
    } else if (value == "center") {
      request.origin = memhost::Origin::kCenter;
    } else if (value == "bottom") {
      request.origin = memhost::Origin::kBottom;
    } else {
      return "--origin takes keep, center or bottom, not '" + value + "'";
    }
    return "";
  }
  if (option == "--max-triangles") {
    if (twice(request.countSeen)) return "more than one --max-triangles";
    if (!ParseWholeNumber(value, 1LL, kMaxTriangleBudget, request.budget.maxTriangles)) {
      return "--max-triangles takes a whole number from 1 to " +
             std::to_string(kMaxTriangleBudget) + ", not '" + value + "'";
    }
    request.simplify = true;
    return "";
  }
  if (option == "--simplify-error") {
    if (twice(request.errorSeen)) return "more than one --simplify-error";
    // Parsed into a local, so a refused value leaves the budget alone.
    double error = 0.0;
    if (!ParseFiniteNumber(value, error) || !(error > 0.0) || error > 1.0) {
      return "--simplify-error takes a fraction of the model's size above 0 and at most 1, not '" +
             value + "'";
    }
    request.budget.maxError = error;
    request.simplify = true;
    return "";
  }
  if (option == "--smoothing-angle") {
    if (twice(request.smoothingAngleSeen)) return "more than one --smoothing-angle";
    // Needs no lower bound, as the parser takes no sign: 0 and 180 pass, 180.5 does not.
    if (!ParseFiniteNumber(value, request.smoothingAngle) || request.smoothingAngle > 180.0) {
      return "--smoothing-angle takes a number of degrees from 0 to 180, not '" + value + "'";
    }
    return "";
  }
  return "unknown option " + option;
}

}  // namespace cli
