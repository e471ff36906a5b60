// Which way up points in a 3D file's source, a signed axis: the import turns
// by it, and the command reads it from --up whether or not it is built with
// the import.
#ifndef COMMON_SOURCE_UP_AXIS_H
#define COMMON_SOURCE_UP_AXIS_H

namespace common {

// The host, like the import library's scenes, is y-up; any other source is
// turned upright by a rotation. ByFormat takes each format's own convention
// (see the README's table), and for FBX what the file says.
enum class UpAxis { ByFormat, X, Y, Z, MinusX, MinusY, MinusZ };

}  // namespace common

#endif  // COMMON_SOURCE_UP_AXIS_H
