#include "UpAxis.h"

#include <cstdint>

namespace sceneimport {
namespace {

// Formats whose files are z-up and whose readers leave them so: Blender,
// trueSpace, 3D GameStudio terrain, Half-Life and Source models, OpenGEX
// (whose up metric the library does not apply; z is its default and what
// exporters write), and the 3D printing formats (STL, 3MF, AMF), whose z is
// the build direction. The readers of the other z-up formats (3DS, ASE,
// COLLADA, DXF, IFC, IQM, MD2, MD3, MD5, MDC, MDL, ...) turn their scenes
// y-up themselves.
const char* const kZUpFormats[] = {"3mf",  "amf", "blend", "cob", "hmp",
                                   "ogex", "scn", "smd",   "stl"};

// A signed axis of the scene's space: 0, 1, 2 for x, y, z.
struct SignedAxis {
  int axis;
  bool negative;
};

// The turn that brings the scene's `up` to the host's +y and its `front`
// (an axis across `up`) to +z; the third axis follows as their cross
// product, so the turn is a rotation.
UprightTurn TurnFor(SignedAxis up, SignedAxis front) {
  const int third = 3 - up.axis - front.axis;
  // The sign of the permutation (up, front, third) of (x, y, z): up x front
  // is +third for an even one.
  const bool even = (front.axis - up.axis + 3) % 3 == 1;
  UprightTurn turn;
  turn.from[0] = third;
  turn.negate[0] = even == (up.negative != front.negative);
  turn.from[1] = up.axis;
  turn.negate[1] = up.negative;
  turn.from[2] = front.axis;
  turn.negate[2] = front.negative;
  return turn;
}

// The front that a source with only its up known is given: +z for y up (no
// turn), -y for z up (a quarter turn about x, so the scene's z becomes y),
// and so on about x for -y and -z; for x up and -x up a quarter turn about
// z, keeping z.
SignedAxis DefaultFront(SignedAxis up) {
  switch (up.axis) {
    case 1:
      return {2, up.negative};
    case 2:
      return {1, !up.negative};
    default:
      return {2, false};
  }
}

// An FBX file's axis setting `name` ("Up", "Front") with its sign, when the
// file gives a valid one.
bool FbxAxis(const aiScene& scene, const std::string& name, SignedAxis& axis) {
  int32_t index = -1;
  int32_t sign = 1;
  if (scene.mMetaData == nullptr || !scene.mMetaData->Get(name + "Axis", index)) return false;
  if (index < 0 || index > 2) return false;
  if (scene.mMetaData->Get(name + "AxisSign", sign) && sign != 1 && sign != -1) return false;
  axis = {index, sign == -1};
  return true;
}

}  // namespace

UprightTurn UprightTurnFor(const aiScene& scene, const std::string& format, UpAxis up) {
  SignedAxis source{1, false};
  switch (up) {
    case UpAxis::X:
    case UpAxis::MinusX:
      source = {0, up == UpAxis::MinusX};
      break;
    case UpAxis::Y:
    case UpAxis::MinusY:
      source = {1, up == UpAxis::MinusY};
      break;
    case UpAxis::Z:
    case UpAxis::MinusZ:
      source = {2, up == UpAxis::MinusZ};
      break;
    case UpAxis::ByFormat: {
      if (format == "fbx") {
        if (!FbxAxis(scene, "Up", source)) source = {1, false};
        SignedAxis front;
        if (FbxAxis(scene, "Front", front) && front.axis != source.axis) {
          return TurnFor(source, front);
        }
      }
      for (const char* zUpFormat : kZUpFormats) {
        if (format == zUpFormat) source = {2, false};
      }
      break;
    }
  }
  return TurnFor(source, DefaultFront(source));
}

void StoreUpright(const aiVector3D& from, const UprightTurn& turn, float (&to)[3]) {
  const float in[3] = {from.x, from.y, from.z};
  for (int i = 0; i < 3; ++i) to[i] = turn.negate[i] ? -in[turn.from[i]] : in[turn.from[i]];
}

}  // namespace sceneimport
