/*
 * Opens a geometry object, merged or collision: its name, an identity transform and the start of
 * the mesh block. Two braces stay open on return, the mesh's and the object's;
 * WriteObjectProperties closes the first and the caller the second.
 */
#include "Sections.h"
#include "TextRule.h"

namespace ase {

void WriteObjectOpening(LineWriter& out, const char* meshName) {
  // The mesh's own name stays as the host gave it for the collision tests.
  char name[MS_MAX_NAME];
  size_t length = 0;
  // The + 1 keeps a char for the NUL, so a longer name is cut to MS_MAX_NAME - 1 characters.
  for (; length + 1 < MS_MAX_NAME && meshName[length] != '\0'; ++length) {
    name[length] = meshName[length];
  }
  name[length] = '\0';
  // Counted once, though the name is written twice below.
  if (MakeQuotedText(name)) out.CountChangedText();

  out.Format<"*GEOMOBJECT {\n">();
  out.Format<"\t*NODE_NAME \"%s\"\n">(name);
  out.Format<"\t*NODE_TM {\n">();
  out.Format<"\t\t*NODE_NAME \"%s\"\n">(name);
  out.Format<"\t\t*INHERIT_POS 0 0 0\n">();
  out.Format<"\t\t*INHERIT_ROT 0 0 0\n">();
  out.Format<"\t\t*INHERIT_SCL 0 0 0\n">();
  out.Format<"\t\t*TM_ROW0 %f\t%f\t%f\n">(1.0, 0.0, 0.0);
  out.Format<"\t\t*TM_ROW1 %f\t%f\t%f\n">(0.0, 1.0, 0.0);
  out.Format<"\t\t*TM_ROW2 %f\t%f\t%f\n">(0.0, 0.0, 1.0);
  out.Format<"\t\t*TM_ROW3 %f\t%f\t%f\n">(0.0, 0.0, 0.0);
  out.Format<"\t\t*TM_POS %f\t%f\t%f\n">(0.0, 0.0, 0.0);
  out.Format<"\t\t*TM_ROTAXIS %f\t%f\t%f\n">(0.0, 0.0, 0.0);
  out.Format<"\t\t*TM_ROTANGLE %f\n">(0.0);
  out.Format<"\t\t*TM_SCALE %f\t%f\t%f\n">(1.0, 1.0, 1.0);
  out.Format<"\t\t*TM_SCALEAXIS %f\t%f\t%f\n">(0.0, 0.0, 0.0);
  out.Format<"\t\t*TM_SCALEAXISANG %f\n">(0.0);
  out.Format<"\t}\n">();
  out.Format<"\t*MESH {\n">();
  out.Format<"\t\t*TIMEVALUE %d\n">(0);
}

}  // namespace ase
