/*
 * Writes the top of the file: the format line, the model's comment and the scene block. Each host
 * text is read into a zeroed buffer, terminated, put through a text rule, counted if that changed
 * it, and only then written.
 */
#include "Sections.h"
#include "TextRule.h"

namespace ase {

void WriteFileHeader(LineWriter& out, ModelHandle model) {
  // Zeroed and terminated at the end whatever the host writes into them.
  char comment[MS_MAX_COMMENT] = {};
  char modelName[MS_MAX_PATH] = {};

  out.Format<"*3DSMAX_ASCIIEXPORT\t200\n">();
  msModel_GetComment(model, comment, MS_MAX_COMMENT);
  comment[MS_MAX_COMMENT - 1] = '\0';
  if (MakeQuotedText(comment)) out.CountChangedText();
  out.Format<"*COMMENT \"%s\"\n">(comment);
  out.Format<"*SCENE {\n">();
  msModel_GetFileName(model, modelName, MS_MAX_PATH);
  modelName[MS_MAX_PATH - 1] = '\0';
  // This name stands without quotes in its line, hence a different rule from the comment's.
  if (MakeUnquotedText(modelName)) out.CountChangedText();
  out.Format<"\t*SCENE_FILENAME %s\n">(modelName);
  out.Format<"\t*SCENE_FIRSTFRAME 0\n">();
  out.Format<"\t*SCENE_LASTFRAME %d\n">(msModel_GetTotalFrames(model));
  out.Format<"\t*SCENE_FRAMESPEED 30\n">();
  out.Format<"\t*SCENE_TICKSPERFRAME 1\n">();
  out.Format<"\t*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000\n">();
  out.Format<"\t*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000\n">();
  out.Format<"}\n">();
}

}  // namespace ase
