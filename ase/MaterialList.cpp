/*
 * Writes one parent material, number 0, with the model's materials as its submaterials in host
 * order. The merged object refers to that parent by *MATERIAL_REF 0 and its faces carry the mesh's
 * material index, so reordering the submaterials here would give faces the wrong material.
 */
#include "Sections.h"
#include "TextRule.h"

namespace ase {

void WriteMaterialList(LineWriter& out, ModelHandle model) {
  out.Format("*MATERIAL_LIST {\n");
  out.Format("\t*MATERIAL_COUNT 1\n");
  out.Format("\t*MATERIAL 0 {\n");
  out.Format("\t\t*MATERIAL_NAME \"Mat0\"\n");
  out.Format("\t\t*MATERIAL_CLASS \"Standard\"\n");
  out.Format("\t\t*MATERIAL_AMBIENT 0.000\t0.000\t0.000\n");
  out.Format("\t\t*MATERIAL_DIFFUSE 0.000\t0.000\t0.000\n");
  out.Format("\t\t*MATERIAL_SPECULAR 0.000\t0.000\t0.000\n");
  out.Format("\t\t*MATERIAL_SHINE 0.0000\n");
  out.Format("\t\t*MATERIAL_SHINESTRENGTH 0.00000\n");
  out.Format("\t\t*MATERIAL_TRANSPARENCY 1.0000\n");
  out.Format("\t\t*MATERIAL_WIRESIZE 1.00000\n");
  // A model without materials gets a count of 0 here and no submaterial blocks, but still the
  // parent.
  out.Format("\t\t*NUMSUBMTLS %d\n", msModel_GetMaterialCount(model));

  for (int i = 0; i < msModel_GetMaterialCount(model); ++i) {
    // Zeroed anew for each material, so that no name or texture of the one before can carry over.
    char name[MS_MAX_NAME] = {};
    char texture[MS_MAX_PATH] = {};
    float colour[4] = {};

    out.Format("\t\t*SUBMATERIAL %d {\n", i);
    MaterialHandle material = msModel_GetMaterialAt(model, i);
    msMaterial_GetName(material, name, MS_MAX_NAME);
    // The text rule and %s both run to the NUL, so it is set before either sees the name.
    name[MS_MAX_NAME - 1] = '\0';
    if (MakeQuotedText(name)) out.CountChangedText();
    out.Format("\t\t\t*MATERIAL_NAME \"%s\"\n", name);
    out.Format("\t\t\t*MATERIAL_CLASS \"Standard\"\n");
    // One array serves ambient, diffuse and specular in turn: each read must stay ahead of its own
    // line and after the line before. Only the first three floats are written.
    msMaterial_GetAmbient(material, colour);
    out.Format("\t\t\t*MATERIAL_AMBIENT %f\t%f\t%f\n", double{colour[0]}, double{colour[1]},
               double{colour[2]});
    msMaterial_GetDiffuse(material, colour);
    out.Format("\t\t\t*MATERIAL_DIFFUSE %f\t%f\t%f\n", double{colour[0]}, double{colour[1]},
               double{colour[2]});
    msMaterial_GetSpecular(material, colour);
    out.Format("\t\t\t*MATERIAL_SPECULAR %f\t%f\t%f\n", double{colour[0]}, double{colour[1]},
               double{colour[2]});
    out.Format("\t\t\t*MATERIAL_SHINE %f\n", double{msMaterial_GetShininess(material)});
    out.Format("\t\t\t*MATERIAL_SHINESTRENGTH 0.00000\n");
    // Shininess and transparency go out as the host returns them, neither scaled nor inverted.
    out.Format("\t\t\t*MATERIAL_TRANSPARENCY %f\n", double{msMaterial_GetTransparency(material)});
    out.Format("\t\t\t*MATERIAL_WIRESIZE 1.00000\n");
    out.Format("\t\t\t*MATERIAL_SHADING Blinn\n");
    out.Format("\t\t\t*MATERIAL_XP_FALLOFF 0.00000\n");
    out.Format("\t\t\t*MATERIAL_SELFILLUM 0.00000\n");
    out.Format("\t\t\t*MATERIAL_FALLOFF In\n");
    out.Format("\t\t\t*MATERIAL_XP_TYPE Filter\n");
    out.Format("\t\t\t*MAP_DIFFUSE {\n");
    msMaterial_GetDiffuseTexture(material, texture, MS_MAX_PATH);
    texture[MS_MAX_PATH - 1] = '\0';
    // Counted apart from the name: a material with both texts changed adds two.
    if (MakeQuotedText(texture)) out.CountChangedText();
    // Maps are numbered from 1 but submaterials from 0, so submaterial 0 holds "Map #1".
    out.Format("\t\t\t\t*MAP_NAME \"Map #%d\"\n", i + 1);
    out.Format("\t\t\t\t*MAP_CLASS \"Bitmap\"\n");
    out.Format("\t\t\t\t*MAP_SUBNO 1\n");
    out.Format("\t\t\t\t*MAP_AMOUNT 1.000\n");
    // The map block is written even when the texture path is empty; the bitmap is then "".
    out.Format("\t\t\t\t*BITMAP \"%s\"\n", texture);
    out.Format("\t\t\t\t*MAP_TYPE Screen\n");
    out.Format("\t\t\t\t*UVW_U_OFFSET 0.000\n");
    out.Format("\t\t\t\t*UVW_V_OFFSET 0.000\n");
    out.Format("\t\t\t\t*UVW_U_TILING 1.000\n");
    out.Format("\t\t\t\t*UVW_V_TILING 1.000\n");
    out.Format("\t\t\t\t*UVW_ANGLE 0.000\n");
    out.Format("\t\t\t\t*UVW_BLUR 1.000\n");
    out.Format("\t\t\t\t*UVW_BLUR_OFFSET 0.000\n");
    out.Format("\t\t\t\t*UVW_NOISE_AMT 1.000\n");
    out.Format("\t\t\t\t*UVW_NOISE_SIZE 1.000\n");
    out.Format("\t\t\t\t*UVW_NOISE_LEVEL 1\n");
    out.Format("\t\t\t\t*UVW_NOISE_PHASE 0.000\n");
    out.Format("\t\t\t\t*BITMAP_FILTER Pyramidal\n");
    out.Format("\t\t\t}\n");
    out.Format("\t\t}\n");
  }

  out.Format("\t}\n");
  out.Format("}\n");
}

}  // namespace ase
