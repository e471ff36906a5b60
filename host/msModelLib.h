/*
 * The host's model library (msModelLib.dll): 28 plain C functions on opaque
 * handles. This is the exporter's only source of model data.
 *
 * Contract, for every function:
 *  - Handles are owned by the library; callers never free them, except the
 *    model, which msModel_Destroy releases once, after a completed export.
 *  - Indices are int, counting from 0. Callers keep them below the matching
 *    count; corner indices of a triangle go to msMesh_GetVertexAt and
 *    msMesh_GetVertexNormalAt unchanged.
 *  - Texts are written NUL-terminated into the caller's char buffer, whose
 *    capacity is the last argument: 32 for mesh and material names, 256 for
 *    the model's file name and a texture file name, 255 for the comment.
 *  - Coordinates are single-precision floats.
 *
 * Calls use the C calling convention (cdecl) with undecorated names, so the
 * same declarations serve the real host library on Windows and any other
 * implementation linked in its place (the in-memory model on Linux).
 */
#ifndef MS_MODEL_LIB_H
#define MS_MODEL_LIB_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct msModel* ModelHandle;
typedef struct msMesh* MeshHandle;
typedef struct msMaterial* MaterialHandle;
typedef struct msTriangle* TriangleHandle;
typedef struct msVertex* VertexHandle;

enum {
  MS_MAX_NAME = 32,    /* mesh and material names */
  MS_MAX_PATH = 256,   /* model file name, texture file name */
  MS_MAX_COMMENT = 255 /* model comment */
};

/* Model. A mesh count of 0 means an empty model; a bone count above 0 means
 * the model has bones. */
int msModel_GetMeshCount(ModelHandle model);
MeshHandle msModel_GetMeshAt(ModelHandle model, int index);
int msModel_GetMaterialCount(ModelHandle model);
MaterialHandle msModel_GetMaterialAt(ModelHandle model, int index);
int msModel_GetBoneCount(ModelHandle model);
int msModel_GetTotalFrames(ModelHandle model);
void msModel_GetComment(ModelHandle model, char* comment, int capacity);
void msModel_GetFileName(ModelHandle model, char* fileName, int capacity);
/* Releases the model; the handle is not used again. */
void msModel_Destroy(ModelHandle model);

/* Mesh. */
void msMesh_GetName(MeshHandle mesh, char* name, int capacity);
int msMesh_GetVertexCount(MeshHandle mesh);
int msMesh_GetTriangleCount(MeshHandle mesh);
int msMesh_GetMaterialIndex(MeshHandle mesh);
VertexHandle msMesh_GetVertexAt(MeshHandle mesh, int index);
TriangleHandle msMesh_GetTriangleAt(MeshHandle mesh, int index);
/* Fills normal[0..2] with the normal of vertex `vertexIndex` of the mesh. */
void msMesh_GetVertexNormalAt(MeshHandle mesh, int vertexIndex, float normal[3]);

/* Vertex: position x, y, z; texture coordinates u, v; a bone index below 0
 * means no bone. */
void msVertex_GetVertex(VertexHandle vertex, float position[3]);
void msVertex_GetTexCoords(VertexHandle vertex, float texCoords[2]);
int msVertex_GetBoneIndex(VertexHandle vertex);

/* Triangle: the corners' vertex indices within the mesh, and the smoothing
 * group. */
void msTriangle_GetVertexIndices(TriangleHandle triangle, unsigned short indices[3]);
unsigned char msTriangle_GetSmoothingGroup(TriangleHandle triangle);

/* Material. The colour functions fill four floats: red, green, blue and a
 * fourth value the exporter does not read. */
void msMaterial_GetName(MaterialHandle material, char* name, int capacity);
void msMaterial_GetAmbient(MaterialHandle material, float colour[4]);
void msMaterial_GetDiffuse(MaterialHandle material, float colour[4]);
void msMaterial_GetSpecular(MaterialHandle material, float colour[4]);
float msMaterial_GetShininess(MaterialHandle material);
float msMaterial_GetTransparency(MaterialHandle material);
void msMaterial_GetDiffuseTexture(MaterialHandle material, char* texture, int capacity);

#ifdef __cplusplus
}
#endif

#endif /* MS_MODEL_LIB_H */
