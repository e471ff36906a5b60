// The command's options on the model's shape: --scale F, --origin
// keep|center|bottom, --max-triangles N, --simplify-error E and
// --smoothing-angle DEG, into one request that the conversion of each file
// follows.
#ifndef CLI_SHAPE_ARGUMENTS_H
#define CLI_SHAPE_ARGUMENTS_H

#include <string>

#include "Placement.h"
#include "Simplify.h"

namespace cli {

struct ShapeRequest {
  double scale = 1.0;
  memhost::Origin origin = memhost::Origin::kKeep;
  bool simplify = false;  // --max-triangles or --simplify-error was given
  simplify::Budget budget;
  // Faces meeting at less than this many degrees share a smoothing group
  // where the normals are only the faces' own; with --smoothing-angle, in
  // every mesh.
  double smoothingAngle = 30.0;
  bool scaleSeen = false, originSeen = false, countSeen = false, errorSeen = false;
  bool smoothingAngleSeen = false;
};

// The most triangles --max-triangles takes: the count of a whole model.
constexpr long long kMaxTriangleBudget = 2147483647;

// True for the shape options, which take a value each.
bool IsShapeOption(const std::string& option);

// Takes one such option with its value into `request`. Returns "" or, for a
// bad value or an option given twice, the usage error to print, which
// echoes the value.
std::string TakeShapeOption(const std::string& option, const std::string& value,
                            ShapeRequest& request);

// `text` as a finite number written in decimal ("0.5", "2", "1e-3"; no sign,
// blank or anything after), into `value`. False, leaving `value`, when it is
// not one.
bool ParseFiniteNumber(const std::string& text, double& value);

}  // namespace cli

#endif  // CLI_SHAPE_ARGUMENTS_H
