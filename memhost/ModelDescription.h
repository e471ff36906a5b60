// Model description files: a JSON text that describes a host model exactly.
//
//   { "comment": str, "fileName": str, "totalFrames": int, "boneCount": int,
//     "materials": [ { "name": str, "ambient": [r,g,b(,a)], "diffuse": ...,
//                      "specular": ..., "shininess": num, "transparency": num,
//                      "diffuseTexture": str } ],
//     "meshes": [ { "name": str, "materialIndex": int,
//                   "vertices": [ { "position": [x,y,z], "uv": [u,v],
//                                   "bone": int, "normal": [x,y,z] } ],
//                   "triangles": [ { "corners": [a,b,c],
//                                    "smoothingGroup": int 0..255 } ] } ] }
//
// Every key is optional except a triangle's corners; unknown keys are errors.
// Numbers are stored as single-precision floats, as the host holds them.
#ifndef MEMHOST_MODEL_DESCRIPTION_H
#define MEMHOST_MODEL_DESCRIPTION_H

#include <string>

#include "msModelLib.h"

namespace memhost {

// Builds a model from description text. On success returns the model (the
// caller releases it with msModel_Destroy). On failure returns null and sets
// `error` to the JSON path of the fault and what is wrong there, e.g.
// "meshes[1].triangles[4].corners[2]: 7 is not below the mesh's 6 vertices".
// `notADescription`, when given, is set when the text is JSON of another
// kind (not an object at the top, or a key there that a description does
// not have), e.g. "inherits: unknown key".
ModelHandle ParseModelDescription(const std::string& text, std::string& error,
                                  bool* notADescription = nullptr);

// Reads and parses the file at `path`; `error` as above, or why the file
// could not be read.
ModelHandle LoadModelDescription(const std::string& path, std::string& error,
                                 bool* notADescription = nullptr);

}  // namespace memhost

#endif  // MEMHOST_MODEL_DESCRIPTION_H
