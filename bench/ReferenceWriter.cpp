// The benchmark's yardstick: the whole ASE layout written a second time, on
// purpose, the plain way (one fprintf per line, the C library's number
// formatting), so that the export's speed has something to be set against.
// It is not the export and shares none of its writers; a change to the
// file's layout is made here too. BenchSmoke's tests keep the two from
// drifting apart: on the benchmark's models, on samples/sample.json and on
// the golden fixtures this file's bytes are the export's.
#include "ReferenceWriter.h"

#include <cstdio>
#include <vector>

#include "Sections.h"

namespace bench {
namespace {

// printf writes "-0.000000" for a negative zero; the file has no minus on a
// zero. Adding +0.0 turns -0.0 into 0.0 and leaves every other value as it is.
double Z(double value) { return value + 0.0; }
// Widening a float to double is exact, so the printed digits are those of the float itself.
double Z(float value) { return double{value} + 0.0; }

// Besides the answer, the mesh's name is left in the caller's buffer; WriteReferenceAse passes it
// on to WriteCollision without reading it again. The reference to an array makes the compiler
// reject a buffer of another size.
bool IsCollision(MeshHandle mesh, char (&name)[MS_MAX_NAME]) {
  ase::ReadMeshName(mesh, name);
  return ase::IsCollisionMeshName(name);
}

// Leaves two blocks open, GEOMOBJECT and MESH, which WriteClosing ends; the caller writes the
// mesh's lists in between. The transform is the identity for every node, so the vertex positions
// that follow need no further placing.
void WriteOpening(std::FILE* f, const char* name) {
  std::fprintf(f, "*GEOMOBJECT {\n");
  std::fprintf(f, "\t*NODE_NAME \"%s\"\n", name);
  std::fprintf(f, "\t*NODE_TM {\n");
  std::fprintf(f, "\t\t*NODE_NAME \"%s\"\n", name);
  std::fprintf(f, "\t\t*INHERIT_POS 0 0 0\n");
  std::fprintf(f, "\t\t*INHERIT_ROT 0 0 0\n");
  std::fprintf(f, "\t\t*INHERIT_SCL 0 0 0\n");
  std::fprintf(f, "\t\t*TM_ROW0 %f\t%f\t%f\n", 1.0, 0.0, 0.0);
  std::fprintf(f, "\t\t*TM_ROW1 %f\t%f\t%f\n", 0.0, 1.0, 0.0);
  std::fprintf(f, "\t\t*TM_ROW2 %f\t%f\t%f\n", 0.0, 0.0, 1.0);
  std::fprintf(f, "\t\t*TM_ROW3 %f\t%f\t%f\n", 0.0, 0.0, 0.0);
  std::fprintf(f, "\t\t*TM_POS %f\t%f\t%f\n", 0.0, 0.0, 0.0);
  std::fprintf(f, "\t\t*TM_ROTAXIS %f\t%f\t%f\n", 0.0, 0.0, 0.0);
  std::fprintf(f, "\t\t*TM_ROTANGLE %f\n", 0.0);
  std::fprintf(f, "\t\t*TM_SCALE %f\t%f\t%f\n", 1.0, 1.0, 1.0);
  std::fprintf(f, "\t\t*TM_SCALEAXIS %f\t%f\t%f\n", 0.0, 0.0, 0.0);
  std::fprintf(f, "\t\t*TM_SCALEAXISANG %f\n", 0.0);
  std::fprintf(f, "\t}\n");
  std::fprintf(f, "\t*MESH {\n");
  std::fprintf(f, "\t\t*TIMEVALUE %d\n", 0);
}

void WriteHeader(std::FILE* f, ModelHandle model) {
  char comment[MS_MAX_COMMENT] = {};
  char fileName[MS_MAX_PATH] = {};
  msModel_GetComment(model, comment, MS_MAX_COMMENT);
  // The last byte is set to zero after the call, so that %s stops inside the buffer even when the
  // text fills it. The other strings taken from the model here are ended the same way.
  comment[MS_MAX_COMMENT - 1] = '\0';
  msModel_GetFileName(model, fileName, MS_MAX_PATH);
  fileName[MS_MAX_PATH - 1] = '\0';
  std::fprintf(f, "*3DSMAX_ASCIIEXPORT\t200\n");
  std::fprintf(f, "*COMMENT \"%s\"\n", comment);
  std::fprintf(f, "*SCENE {\n");
  std::fprintf(f, "\t*SCENE_FILENAME %s\n", fileName);
  std::fprintf(f, "\t*SCENE_FIRSTFRAME 0\n");
  std::fprintf(f, "\t*SCENE_LASTFRAME %d\n", msModel_GetTotalFrames(model));
  std::fprintf(f, "\t*SCENE_FRAMESPEED 30\n");
  std::fprintf(f, "\t*SCENE_TICKSPERFRAME 1\n");
  std::fprintf(f, "\t*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000\n");
  std::fprintf(f, "\t*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000\n");
  std::fprintf(f, "}\n");
}

// The file has one fixed material, number 0, and the model's own materials are its submaterials. A
// render face names its submaterial by *MESH_MTLID and the node names material 0 by *MATERIAL_REF,
// so these numbers must stay in step. A model without materials gives a count of 0 and no
// *SUBMATERIAL block.
void WriteMaterials(std::FILE* f, ModelHandle model) {
  std::fprintf(f, "*MATERIAL_LIST {\n");
  std::fprintf(f, "\t*MATERIAL_COUNT 1\n");
  std::fprintf(f, "\t*MATERIAL 0 {\n");
  std::fprintf(f, "\t\t*MATERIAL_NAME \"Mat0\"\n");
  std::fprintf(f, "\t\t*MATERIAL_CLASS \"Standard\"\n");
  std::fprintf(f, "\t\t*MATERIAL_AMBIENT 0.000\t0.000\t0.000\n");
  std::fprintf(f, "\t\t*MATERIAL_DIFFUSE 0.000\t0.000\t0.000\n");
  std::fprintf(f, "\t\t*MATERIAL_SPECULAR 0.000\t0.000\t0.000\n");
  std::fprintf(f, "\t\t*MATERIAL_SHINE 0.0000\n");
  std::fprintf(f, "\t\t*MATERIAL_SHINESTRENGTH 0.00000\n");
  std::fprintf(f, "\t\t*MATERIAL_TRANSPARENCY 1.0000\n");
  std::fprintf(f, "\t\t*MATERIAL_WIRESIZE 1.00000\n");
  std::fprintf(f, "\t\t*NUMSUBMTLS %d\n", msModel_GetMaterialCount(model));
  for (int i = 0; i < msModel_GetMaterialCount(model); ++i) {
    MaterialHandle material = msModel_GetMaterialAt(model, i);
    char name[MS_MAX_NAME] = {};
    char texture[MS_MAX_PATH] = {};
    // The host's colours have four components; the file takes the first three.
    float ambient[4] = {}, diffuse[4] = {}, specular[4] = {};
    msMaterial_GetName(material, name, MS_MAX_NAME);
    name[MS_MAX_NAME - 1] = '\0';
    msMaterial_GetAmbient(material, ambient);
    msMaterial_GetDiffuse(material, diffuse);
    msMaterial_GetSpecular(material, specular);
    msMaterial_GetDiffuseTexture(material, texture, MS_MAX_PATH);
    texture[MS_MAX_PATH - 1] = '\0';
    std::fprintf(f, "\t\t*SUBMATERIAL %d {\n", i);
    std::fprintf(f, "\t\t\t*MATERIAL_NAME \"%s\"\n", name);
    std::fprintf(f, "\t\t\t*MATERIAL_CLASS \"Standard\"\n");
    std::fprintf(f, "\t\t\t*MATERIAL_AMBIENT %f\t%f\t%f\n", Z(ambient[0]), Z(ambient[1]),
                 Z(ambient[2]));
    std::fprintf(f, "\t\t\t*MATERIAL_DIFFUSE %f\t%f\t%f\n", Z(diffuse[0]), Z(diffuse[1]),
                 Z(diffuse[2]));
    std::fprintf(f, "\t\t\t*MATERIAL_SPECULAR %f\t%f\t%f\n", Z(specular[0]), Z(specular[1]),
                 Z(specular[2]));
    std::fprintf(f, "\t\t\t*MATERIAL_SHINE %f\n", Z(msMaterial_GetShininess(material)));
    std::fprintf(f, "\t\t\t*MATERIAL_SHINESTRENGTH 0.00000\n");
    std::fprintf(f, "\t\t\t*MATERIAL_TRANSPARENCY %f\n", Z(msMaterial_GetTransparency(material)));
    std::fprintf(f, "\t\t\t*MATERIAL_WIRESIZE 1.00000\n");
    std::fprintf(f, "\t\t\t*MATERIAL_SHADING Blinn\n");
    std::fprintf(f, "\t\t\t*MATERIAL_XP_FALLOFF 0.00000\n");
    std::fprintf(f, "\t\t\t*MATERIAL_SELFILLUM 0.00000\n");
    std::fprintf(f, "\t\t\t*MATERIAL_FALLOFF In\n");
    std::fprintf(f, "\t\t\t*MATERIAL_XP_TYPE Filter\n");
    std::fprintf(f, "\t\t\t*MAP_DIFFUSE {\n");
    // Map numbers start at 1 while submaterials start at 0: submaterial 0 has "Map #1".
    std::fprintf(f, "\t\t\t\t*MAP_NAME \"Map #%d\"\n", i + 1);
    std::fprintf(f, "\t\t\t\t*MAP_CLASS \"Bitmap\"\n");
    std::fprintf(f, "\t\t\t\t*MAP_SUBNO 1\n");
    std::fprintf(f, "\t\t\t\t*MAP_AMOUNT 1.000\n");
    std::fprintf(f, "\t\t\t\t*BITMAP \"%s\"\n", texture);
    std::fprintf(f, "\t\t\t\t*MAP_TYPE Screen\n");
    std::fprintf(f, "\t\t\t\t*UVW_U_OFFSET 0.000\n");
    std::fprintf(f, "\t\t\t\t*UVW_V_OFFSET 0.000\n");
    std::fprintf(f, "\t\t\t\t*UVW_U_TILING 1.000\n");
    std::fprintf(f, "\t\t\t\t*UVW_V_TILING 1.000\n");
    std::fprintf(f, "\t\t\t\t*UVW_ANGLE 0.000\n");
    std::fprintf(f, "\t\t\t\t*UVW_BLUR 1.000\n");
    std::fprintf(f, "\t\t\t\t*UVW_BLUR_OFFSET 0.000\n");
    std::fprintf(f, "\t\t\t\t*UVW_NOISE_AMT 1.000\n");
    std::fprintf(f, "\t\t\t\t*UVW_NOISE_SIZE 1.000\n");
    std::fprintf(f, "\t\t\t\t*UVW_NOISE_LEVEL 1\n");
    std::fprintf(f, "\t\t\t\t*UVW_NOISE_PHASE 0.000\n");
    std::fprintf(f, "\t\t\t\t*BITMAP_FILTER Pyramidal\n");
    std::fprintf(f, "\t\t\t}\n");
    std::fprintf(f, "\t\t}\n");
  }
  std::fprintf(f, "\t}\n");
  std::fprintf(f, "}\n");
}

// Numbers the vertices from vertexBase, the count of vertices already written to the same node:
// with a base of 12, the mesh's third vertex is number 14.
void WriteVertices(std::FILE* f, MeshHandle mesh, int vertexBase) {
  for (int j = 0; j < msMesh_GetVertexCount(mesh); ++j) {
    float p[3] = {};
    msVertex_GetVertex(msMesh_GetVertexAt(mesh, j), p);
    // The axes change here: the point (1, 2, 3) is written as -1, 3, 2. Negating x and swapping y
    // and z together make a rotation, not a mirror image, so WriteFaces can keep each triangle's
    // corners in their order. Negating an x of 0 gives -0.0, which Z turns back into a plain zero.
    std::fprintf(f, "\t\t\t*MESH_VERTEX %d\t%f\t%f\t%f\n", vertexBase + j, Z(-double{p[0]}),
                 Z(p[2]), Z(p[1]));
  }
}

// The two bases shift the mesh's own numbers to those of the node. For a collision mesh, `render`
// is false, and the smoothing group and the material are written as 0 without asking the host.
void WriteFaces(std::FILE* f, MeshHandle mesh, int vertexBase, int faceBase, bool render) {
  const int materialIndex = render ? msMesh_GetMaterialIndex(mesh) : 0;
  for (int t = 0; t < msMesh_GetTriangleCount(mesh); ++t) {
    TriangleHandle triangle = msMesh_GetTriangleAt(mesh, t);
    // Indices are 16 bits wide and count within one mesh. Adding the int base makes the sum an
    // int, so a merged node can pass 65535: corner 1000 on a base of 65000 is written as 66000.
    unsigned short c[3] = {};
    msTriangle_GetVertexIndices(triangle, c);
    const int group = render ? msTriangle_GetSmoothingGroup(triangle) : 0;
    std::fprintf(f,
                 "\t\t\t*MESH_FACE %d: A: %d B: %d C: %d AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING %d "
                 "\t*MESH_MTLID %d\n",
                 faceBase + t, c[0] + vertexBase, c[1] + vertexBase, c[2] + vertexBase, group,
                 materialIndex);
  }
}

// Writes the face list for texture coordinates and for colours alike. Both have one entry per
// vertex in vertex order, so the corner numbers are those of the main face list. `format` must
// take exactly four ints: the face and its three corners.
void WriteCornerFaces(std::FILE* f, ModelHandle model, const char* format) {
  char name[MS_MAX_NAME];
  int vertexBase = 0;
  int faceBase = 0;
  for (int i = 0; i < msModel_GetMeshCount(model); ++i) {
    MeshHandle mesh = msModel_GetMeshAt(model, i);
    // Skipped before the bases advance, so a collision mesh leaves no gap in the numbers. This has
    // to match the passes in WriteMerged, or the corners would point at other meshes' vertices.
    if (IsCollision(mesh, name)) continue;
    for (int t = 0; t < msMesh_GetTriangleCount(mesh); ++t) {
      unsigned short c[3] = {};
      msTriangle_GetVertexIndices(msMesh_GetTriangleAt(mesh, t), c);
      std::fprintf(f, format, faceBase + t, c[0] + vertexBase, c[1] + vertexBase,
                   c[2] + vertexBase);
    }
    vertexBase += msMesh_GetVertexCount(mesh);
    faceBase += msMesh_GetTriangleCount(mesh);
  }
}

// Gives each triangle one face normal, computed from its three positions, and then the three
// normals the host holds for its corners. A vertex shared by several triangles is therefore
// written once for each of them.
void WriteNormalsOf(std::FILE* f, MeshHandle mesh, int vertexBase, int faceBase) {
  for (int t = 0; t < msMesh_GetTriangleCount(mesh); ++t) {
    unsigned short c[3] = {};
    msTriangle_GetVertexIndices(msMesh_GetTriangleAt(mesh, t), c);
    float p[3][3] = {};
    for (int k = 0; k < 3; ++k) msVertex_GetVertex(msMesh_GetVertexAt(mesh, c[k]), p[k]);
    const ase::FaceNormal n = ase::ComputeFaceNormal(p[0], p[1], p[2]);
    std::fprintf(f, "\t\t\t*MESH_FACENORMAL %d\t%f\t%f\t%f\n", faceBase + t, Z(n.x), Z(n.y),
                 Z(n.z));
    for (int k = 0; k < 3; ++k) {
      float normal[3] = {};
      // The corner's index picks the normal as well as the position: the host is asked for both by
      // the same number.
      msMesh_GetVertexNormalAt(mesh, c[k], normal);
      std::fprintf(f, "\t\t\t\t*MESH_VERTEXNORMAL %d\t%f\t%f\t%f\n", vertexBase + c[k],
                   Z(normal[0]), Z(normal[1]), Z(normal[2]));
    }
  }
}

// Ends the MESH block and then the node that WriteOpening began, so the caller must have closed
// its own lists first. Only the render node refers to the material.
void WriteClosing(std::FILE* f, bool render) {
  std::fprintf(f, "\t}\n");
  std::fprintf(f, "\t*PROP_MOTIONBLUR 0\n");
  std::fprintf(f, "\t*PROP_CASTSHADOW 1\n");
  std::fprintf(f, "\t*PROP_RECVSHADOW 1\n");
  if (render) std::fprintf(f, "\t*MATERIAL_REF 0\n");
  std::fprintf(f, "}\n");
}

// Joins all render meshes into one node. The totals stand in the file before the lists, so a first
// pass counts and later passes write. Each pass skips the collision meshes and starts its bases at
// 0 again, which keeps the numbers equal across the lists: with meshes of 4 and 6 vertices and a
// collision mesh between them, the second render mesh starts at vertex 4 in every list.
void WriteMerged(std::FILE* f, ModelHandle model) {
  char name[MS_MAX_NAME];
  char nodeName[MS_MAX_NAME] = {};
  // The first mesh's name serves when every mesh is a collision mesh; otherwise the loop below
  // replaces it with that of the first render mesh.
  ase::ReadMeshName(msModel_GetMeshAt(model, 0), nodeName);
  bool named = false;
  int vertexTotal = 0;
  int faceTotal = 0;
  const int meshCount = msModel_GetMeshCount(model);
  for (int i = 0; i < meshCount; ++i) {
    MeshHandle mesh = msModel_GetMeshAt(model, i);
    if (IsCollision(mesh, name)) continue;
    if (!named) {
      named = true;
      ase::ReadMeshName(mesh, nodeName);
    }
    vertexTotal += msMesh_GetVertexCount(mesh);
    faceTotal += msMesh_GetTriangleCount(mesh);
  }
  WriteOpening(f, nodeName);
  std::fprintf(f, "\t\t*MESH_NUMVERTEX %d\n", vertexTotal);
  std::fprintf(f, "\t\t*MESH_NUMFACES %d\n", faceTotal);

  std::fprintf(f, "\t\t*MESH_VERTEX_LIST {\n");
  int vertexBase = 0;
  for (int i = 0; i < meshCount; ++i) {
    MeshHandle mesh = msModel_GetMeshAt(model, i);
    if (IsCollision(mesh, name)) continue;
    WriteVertices(f, mesh, vertexBase);
    vertexBase += msMesh_GetVertexCount(mesh);
  }
  std::fprintf(f, "\t\t}\n");

  std::fprintf(f, "\t\t*MESH_FACE_LIST {\n");
  // Back to 0, since the vertex pass has left the total here.
  vertexBase = 0;
  int faceBase = 0;
  for (int i = 0; i < meshCount; ++i) {
    MeshHandle mesh = msModel_GetMeshAt(model, i);
    if (IsCollision(mesh, name)) continue;
    WriteFaces(f, mesh, vertexBase, faceBase, true);
    vertexBase += msMesh_GetVertexCount(mesh);
    faceBase += msMesh_GetTriangleCount(mesh);
  }
  std::fprintf(f, "\t\t}\n");

  // Each vertex has its own texture coordinate, so the vertex total is the count here too, even
  // where two coordinates are equal.
  std::fprintf(f, "\t\t*MESH_NUMTVERTEX %d\n", vertexTotal);
  std::fprintf(f, "\t\t*MESH_TVERTLIST {\n");
  vertexBase = 0;
  for (int i = 0; i < meshCount; ++i) {
    MeshHandle mesh = msModel_GetMeshAt(model, i);
    if (IsCollision(mesh, name)) continue;
    for (int j = 0; j < msMesh_GetVertexCount(mesh); ++j) {
      float uv[2] = {};
      msVertex_GetTexCoords(msMesh_GetVertexAt(mesh, j), uv);
      // V is turned upside down: 0.25 in the model is 0.75 in the file. The subtraction is done in
      // double, so no rounding to float comes before the formatting. The third coordinate is fixed
      // text with four decimals, not the six of %f.
      std::fprintf(f, "\t\t\t*MESH_TVERT %d\t%f\t%f\t0.0000\n", vertexBase + j, Z(uv[0]),
                   Z(1.0 - double{uv[1]}));
    }
    vertexBase += msMesh_GetVertexCount(mesh);
  }
  std::fprintf(f, "\t\t}\n");
  std::fprintf(f, "\t\t*MESH_NUMTVFACES %d\n", faceTotal);
  std::fprintf(f, "\t\t*MESH_TFACELIST {\n");
  WriteCornerFaces(f, model, "\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n");
  std::fprintf(f, "\t\t}\n");

  // Colours are written only for a model with bones. Without them the count of 0 stands alone,
  // with no colour list and no colour faces.
  if (msModel_GetBoneCount(model) <= 0) {
    std::fprintf(f, "\t\t*MESH_NUMCVERTEX 0\n");
  } else {
    std::fprintf(f, "\t\t*MESH_NUMCVERTEX %d\n", vertexTotal);
    std::fprintf(f, "\t\t*MESH_CVERTLIST {\n");
    vertexBase = 0;
    for (int i = 0; i < meshCount; ++i) {
      MeshHandle mesh = msModel_GetMeshAt(model, i);
      if (IsCollision(mesh, name)) continue;
      for (int j = 0; j < msMesh_GetVertexCount(mesh); ++j) {
        // The colour shows whether a vertex is tied to a bone: white for an index of 0 or more,
        // black for a negative one. Which bone it is does not reach the file.
        const float shade = msVertex_GetBoneIndex(msMesh_GetVertexAt(mesh, j)) >= 0 ? 1.0f : 0.0f;
        std::fprintf(f, "\t\t\t*MESH_VERTCOL %d\t%.4f\t%.4f\t%.4f\n", vertexBase + j, shade, shade,
                     shade);
      }
      vertexBase += msMesh_GetVertexCount(mesh);
    }
    std::fprintf(f, "\t\t}\n");
    std::fprintf(f, "\t\t*MESH_NUMCVFACES %d\n", faceTotal);
    std::fprintf(f, "\t\t*MESH_CFACELIST {\n");
    WriteCornerFaces(f, model, "\t\t\t*MESH_CFACE %d\t%d\t%d\t%d\n");
    std::fprintf(f, "\t\t}\n");
  }

  std::fprintf(f, "\t\t*MESH_NORMALS {\n");
  vertexBase = 0;
  faceBase = 0;
  for (int i = 0; i < meshCount; ++i) {
    MeshHandle mesh = msModel_GetMeshAt(model, i);
    if (IsCollision(mesh, name)) continue;
    WriteNormalsOf(f, mesh, vertexBase, faceBase);
    vertexBase += msMesh_GetVertexCount(mesh);
    faceBase += msMesh_GetTriangleCount(mesh);
  }
  std::fprintf(f, "\t\t}\n");
  WriteClosing(f, true);
}

// Each collision mesh gets a node of its own under its own name, so its numbers start at 0. It has
// positions, faces and normals, but the counts of texture coordinates and colours are 0 and their
// lists are left out.
void WriteCollision(std::FILE* f, MeshHandle mesh, const char* name) {
  WriteOpening(f, name);
  std::fprintf(f, "\t\t*MESH_NUMVERTEX %d\n", msMesh_GetVertexCount(mesh));
  std::fprintf(f, "\t\t*MESH_NUMFACES %d\n", msMesh_GetTriangleCount(mesh));
  std::fprintf(f, "\t\t*MESH_VERTEX_LIST {\n");
  WriteVertices(f, mesh, 0);
  std::fprintf(f, "\t\t}\n");
  std::fprintf(f, "\t\t*MESH_FACE_LIST {\n");
  WriteFaces(f, mesh, 0, 0, false);
  std::fprintf(f, "\t\t}\n");
  std::fprintf(f, "\t\t*MESH_NUMTVERTEX 0\n");
  std::fprintf(f, "\t\t*MESH_NUMCVERTEX 0\n");
  std::fprintf(f, "\t\t*MESH_NORMALS {\n");
  WriteNormalsOf(f, mesh, 0, 0);
  std::fprintf(f, "\t\t}\n");
  WriteClosing(f, false);
}

}  // namespace

// The order is fixed: header, materials, the merged render node, then the collision nodes in the
// model's order. Text mode leaves the line ends to the platform: "\n" stays LF on Linux and
// becomes CR LF on Windows, as the checks in WindowsBench.cpp expect.
bool WriteReferenceAse(ModelHandle model, const char* path) {
  std::FILE* f = std::fopen(path, "w");
  if (f == nullptr) return false;
  // A buffer as large as the export's, so that the stream's writes are as
  // few: the C library's own is 4 KiB on Linux, and the Windows one under
  // Wine writes every line by itself. What is timed is then the formatting.
  std::vector<char> buffer(64 * 1024);
  // setvbuf has to come before the first output to the stream. The stream uses the vector's memory
  // until fclose, so the vector must outlive it; both ways out from here on close the file before
  // the function returns.
  if (std::setvbuf(f, buffer.data(), _IOFBF, buffer.size()) != 0) {
    std::fclose(f);
    return false;
  }
  WriteHeader(f, model);
  WriteMaterials(f, model);
  WriteMerged(f, model);
  char name[MS_MAX_NAME];
  for (int i = 0; i < msModel_GetMeshCount(model); ++i) {
    MeshHandle mesh = msModel_GetMeshAt(model, i);
    // `name` was filled by IsCollision in the condition.
    if (IsCollision(mesh, name)) WriteCollision(f, mesh, name);
  }
  // The error flag is read before fclose, after which the stream is gone. fclose stands first in
  // the return, so the file is closed even after a failed write, and its own result tells whether
  // the last buffered bytes went out.
  const bool written = std::ferror(f) == 0;
  return std::fclose(f) == 0 && written;
}

}  // namespace bench
