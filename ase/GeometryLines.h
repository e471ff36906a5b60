// The lines both geometry objects, the merged one and each collision one,
// write alike: the counts, a vertex, a face and the closing properties.
// Inline: the vertex and face lines are written once per vertex and face.
#ifndef ASE_GEOMETRY_LINES_H
#define ASE_GEOMETRY_LINES_H

#include "LineWriter.h"

namespace ase {

// The mesh block's vertex and face counts.
inline void WriteMeshCounts(LineWriter& out, int vertices, int faces) {
  out.Format<"\t\t*MESH_NUMVERTEX %d\n">(vertices);
  out.Format<"\t\t*MESH_NUMFACES %d\n">(faces);
}

// Vertex `index` at the host's `position`, written as (-x, z, y).
inline void WriteVertexLine(LineWriter& out, int index, const float (&position)[3]) {
  out.Format<"\t\t\t*MESH_VERTEX %d\t%f\t%f\t%f\n">(index, -double{position[0]},
                                                    double{position[2]}, double{position[1]});
}

// Face `index` of the corners `a`, `b` and `c`, its edges AB and BC visible.
inline void WriteFaceLine(LineWriter& out, int index, int a, int b, int c, int smoothingGroup,
                          int materialIndex) {
  out.Format<
      "\t\t\t*MESH_FACE %d: A: %d B: %d C: %d AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING %d "
      "\t*MESH_MTLID "
      "%d\n">(index, a, b, c, smoothingGroup, materialIndex);
}

// The end of the mesh block and the object's shadow and blur properties;
// the object itself is left open.
inline void WriteObjectProperties(LineWriter& out) {
  out.Format<"\t}\n">();
  out.Format<"\t*PROP_MOTIONBLUR 0\n">();
  out.Format<"\t*PROP_CASTSHADOW 1\n">();
  out.Format<"\t*PROP_RECVSHADOW 1\n">();
}

}  // namespace ase

#endif  // ASE_GEOMETRY_LINES_H
