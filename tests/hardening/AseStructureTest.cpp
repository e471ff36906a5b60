// The structure checker itself: it accepts a well-formed file written out by
// hand and finds each fault put into it.
#include <gtest/gtest.h>

#include <string>

#include "AseStructure.h"

namespace {

using hardening::AseCheckOptions;
using hardening::CheckAseStructure;

// One sub-material; a merged object of one triangle with bones; one collision
// object of one triangle.
const std::string kWellFormed =
    "*3DSMAX_ASCIIEXPORT\t200\n"
    "*COMMENT \"say 'hi' {*} \\\xe9\"\n"
    "*SCENE {\n"
    "\t*SCENE_FILENAME \n"
    "\t*SCENE_FIRSTFRAME 0\n"
    "\t*SCENE_LASTFRAME -3\n"
    "\t*SCENE_FRAMESPEED 30\n"
    "\t*SCENE_TICKSPERFRAME 1\n"
    "\t*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000\n"
    "\t*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000\n"
    "}\n"
    "*MATERIAL_LIST {\n"
    "\t*MATERIAL_COUNT 1\n"
    "\t*MATERIAL 0 {\n"
    "\t\t*MATERIAL_NAME \"Mat0\"\n"
    "\t\t*MATERIAL_CLASS \"Standard\"\n"
    "\t\t*MATERIAL_AMBIENT 0.000\t0.000\t0.000\n"
    "\t\t*MATERIAL_DIFFUSE 0.000\t0.000\t0.000\n"
    "\t\t*MATERIAL_SPECULAR 0.000\t0.000\t0.000\n"
    "\t\t*MATERIAL_SHINE 0.0000\n"
    "\t\t*MATERIAL_SHINESTRENGTH 0.00000\n"
    "\t\t*MATERIAL_TRANSPARENCY 1.0000\n"
    "\t\t*MATERIAL_WIRESIZE 1.00000\n"
    "\t\t*NUMSUBMTLS 1\n"
    "\t\t*SUBMATERIAL 0 {\n"
    "\t\t\t*MATERIAL_NAME \"a'b\"\n"
    "\t\t\t*MATERIAL_CLASS \"Standard\"\n"
    "\t\t\t*MATERIAL_AMBIENT 0.200000\t-0.000000\tnan\n"
    "\t\t\t*MATERIAL_DIFFUSE 1.000000\t1.000000\t-inf\n"
    "\t\t\t*MATERIAL_SPECULAR 0.000000\t0.000000\t0.000000\n"
    "\t\t\t*MATERIAL_SHINE 64.000000\n"
    "\t\t\t*MATERIAL_SHINESTRENGTH 0.00000\n"
    "\t\t\t*MATERIAL_TRANSPARENCY 1.000000\n"
    "\t\t\t*MATERIAL_WIRESIZE 1.00000\n"
    "\t\t\t*MATERIAL_SHADING Blinn\n"
    "\t\t\t*MATERIAL_XP_FALLOFF 0.00000\n"
    "\t\t\t*MATERIAL_SELFILLUM 0.00000\n"
    "\t\t\t*MATERIAL_FALLOFF In\n"
    "\t\t\t*MATERIAL_XP_TYPE Filter\n"
    "\t\t\t*MAP_DIFFUSE {\n"
    "\t\t\t\t*MAP_NAME \"Map #1\"\n"
    "\t\t\t\t*MAP_CLASS \"Bitmap\"\n"
    "\t\t\t\t*MAP_SUBNO 1\n"
    "\t\t\t\t*MAP_AMOUNT 1.000\n"
    "\t\t\t\t*BITMAP \"\"\n"
    "\t\t\t\t*MAP_TYPE Screen\n"
    "\t\t\t\t*UVW_U_OFFSET 0.000\n"
    "\t\t\t\t*UVW_V_OFFSET 0.000\n"
    "\t\t\t\t*UVW_U_TILING 1.000\n"
    "\t\t\t\t*UVW_V_TILING 1.000\n"
    "\t\t\t\t*UVW_ANGLE 0.000\n"
    "\t\t\t\t*UVW_BLUR 1.000\n"
    "\t\t\t\t*UVW_BLUR_OFFSET 0.000\n"
    "\t\t\t\t*UVW_NOISE_AMT 1.000\n"
    "\t\t\t\t*UVW_NOISE_SIZE 1.000\n"
    "\t\t\t\t*UVW_NOISE_LEVEL 1\n"
    "\t\t\t\t*UVW_NOISE_PHASE 0.000\n"
    "\t\t\t\t*BITMAP_FILTER Pyramidal\n"
    "\t\t\t}\n"
    "\t\t}\n"
    "\t}\n"
    "}\n"
    "*GEOMOBJECT {\n"
    "\t*NODE_NAME \"Hull\"\n"
    "\t*NODE_TM {\n"
    "\t\t*NODE_NAME \"Hull\"\n"
    "\t\t*INHERIT_POS 0 0 0\n"
    "\t\t*INHERIT_ROT 0 0 0\n"
    "\t\t*INHERIT_SCL 0 0 0\n"
    "\t\t*TM_ROW0 1.000000\t0.000000\t0.000000\n"
    "\t\t*TM_ROW1 0.000000\t1.000000\t0.000000\n"
    "\t\t*TM_ROW2 0.000000\t0.000000\t1.000000\n"
    "\t\t*TM_ROW3 0.000000\t0.000000\t0.000000\n"
    "\t\t*TM_POS 0.000000\t0.000000\t0.000000\n"
    "\t\t*TM_ROTAXIS 0.000000\t0.000000\t0.000000\n"
    "\t\t*TM_ROTANGLE 0.000000\n"
    "\t\t*TM_SCALE 1.000000\t1.000000\t1.000000\n"
    "\t\t*TM_SCALEAXIS 0.000000\t0.000000\t0.000000\n"
    "\t\t*TM_SCALEAXISANG 0.000000\n"
    "\t}\n"
    "\t*MESH {\n"
    "\t\t*TIMEVALUE 0\n"
    "\t\t*MESH_NUMVERTEX 3\n"
    "\t\t*MESH_NUMFACES 1\n"
    "\t\t*MESH_VERTEX_LIST {\n"
    "\t\t\t*MESH_VERTEX 0\t0.000000\t0.000000\t0.000000\n"
    "\t\t\t*MESH_VERTEX 1\t-1.000000\t0.000000\t0.000000\n"
    "\t\t\t*MESH_VERTEX 2\t0.000000\t0.000000\t1.000000\n"
    "\t\t}\n"
    "\t\t*MESH_FACE_LIST {\n"
    "\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 1 \t*MESH_MTLID -1\n"
    "\t\t}\n"
    "\t\t*MESH_NUMTVERTEX 3\n"
    "\t\t*MESH_TVERTLIST {\n"
    "\t\t\t*MESH_TVERT 0\t0.000000\t1.000000\t0.0000\n"
    "\t\t\t*MESH_TVERT 1\t0.000000\t1.000000\t0.0000\n"
    "\t\t\t*MESH_TVERT 2\t0.000000\t1.000000\t0.0000\n"
    "\t\t}\n"
    "\t\t*MESH_NUMTVFACES 1\n"
    "\t\t*MESH_TFACELIST {\n"
    "\t\t\t*MESH_TFACE 0\t0\t1\t2\n"
    "\t\t}\n"
    "\t\t*MESH_NUMCVERTEX 3\n"
    "\t\t*MESH_CVERTLIST {\n"
    "\t\t\t*MESH_VERTCOL 0\t1.0000\t1.0000\t1.0000\n"
    "\t\t\t*MESH_VERTCOL 1\t0.0000\t0.0000\t0.0000\n"
    "\t\t\t*MESH_VERTCOL 2\t1.0000\t1.0000\t1.0000\n"
    "\t\t}\n"
    "\t\t*MESH_NUMCVFACES 1\n"
    "\t\t*MESH_CFACELIST {\n"
    "\t\t\t*MESH_CFACE 0\t0\t1\t2\n"
    "\t\t}\n"
    "\t\t*MESH_NORMALS {\n"
    "\t\t\t*MESH_FACENORMAL 0\t0.000000\t0.000000\t1.000000\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 0\t0.000000\t0.000000\t1.000000\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 1\t0.000000\t0.000000\t1.000000\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 2\t0.000000\t0.000000\t1.000000\n"
    "\t\t}\n"
    "\t}\n"
    "\t*PROP_MOTIONBLUR 0\n"
    "\t*PROP_CASTSHADOW 1\n"
    "\t*PROP_RECVSHADOW 1\n"
    "\t*MATERIAL_REF 0\n"
    "}\n"
    "*GEOMOBJECT {\n"
    "\t*NODE_NAME \"MCDBX_Crate\"\n"
    "\t*NODE_TM {\n"
    "\t\t*NODE_NAME \"MCDBX_Crate\"\n"
    "\t\t*INHERIT_POS 0 0 0\n"
    "\t\t*INHERIT_ROT 0 0 0\n"
    "\t\t*INHERIT_SCL 0 0 0\n"
    "\t\t*TM_ROW0 1.000000\t0.000000\t0.000000\n"
    "\t\t*TM_ROW1 0.000000\t1.000000\t0.000000\n"
    "\t\t*TM_ROW2 0.000000\t0.000000\t1.000000\n"
    "\t\t*TM_ROW3 0.000000\t0.000000\t0.000000\n"
    "\t\t*TM_POS 0.000000\t0.000000\t0.000000\n"
    "\t\t*TM_ROTAXIS 0.000000\t0.000000\t0.000000\n"
    "\t\t*TM_ROTANGLE 0.000000\n"
    "\t\t*TM_SCALE 1.000000\t1.000000\t1.000000\n"
    "\t\t*TM_SCALEAXIS 0.000000\t0.000000\t0.000000\n"
    "\t\t*TM_SCALEAXISANG 0.000000\n"
    "\t}\n"
    "\t*MESH {\n"
    "\t\t*TIMEVALUE 0\n"
    "\t\t*MESH_NUMVERTEX 3\n"
    "\t\t*MESH_NUMFACES 1\n"
    "\t\t*MESH_VERTEX_LIST {\n"
    "\t\t\t*MESH_VERTEX 0\t0.000000\t0.000000\t0.000000\n"
    "\t\t\t*MESH_VERTEX 1\t-1.000000\t0.000000\t0.000000\n"
    "\t\t\t*MESH_VERTEX 2\t0.000000\t0.000000\t1.000000\n"
    "\t\t}\n"
    "\t\t*MESH_FACE_LIST {\n"
    "\t\t\t*MESH_FACE 0: A: 2 B: 1 C: 0 AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 0 \t*MESH_MTLID 0\n"
    "\t\t}\n"
    "\t\t*MESH_NUMTVERTEX 0\n"
    "\t\t*MESH_NUMCVERTEX 0\n"
    "\t\t*MESH_NORMALS {\n"
    "\t\t\t*MESH_FACENORMAL 0\t0.000000\t0.000000\t-1.000000\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 2\t0.000000\t0.000000\t0.000000\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 1\t0.000000\t0.000000\t0.000000\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 0\t0.000000\t0.000000\t0.000000\n"
    "\t\t}\n"
    "\t}\n"
    "\t*PROP_MOTIONBLUR 0\n"
    "\t*PROP_CASTSHADOW 1\n"
    "\t*PROP_RECVSHADOW 1\n"
    "}\n";

// Returns a copy of the text with the first match of the pattern exchanged. The sample holds two
// objects with many equal lines, so an edit lands in the first object unless the pattern occurs
// only in the second, as "*MESH_NUMTVERTEX 0" does.
std::string Replaced(const std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // A pattern that has gone stale gives this short text instead of the unchanged sample, so an
  // edit that missed is not mistaken for one that was made, and the missing pattern is named in
  // the text.
  if (at == std::string::npos) return "(not found: " + from + ")";
  std::string result = text;
  result.replace(at, from.size(), to);
  return result;
}

// The sample's file name is empty, but its line keeps the space after the keyword, and the pattern
// must include that space to match. The name goes in without quotes, just as given, so the caller
// can try characters that would break the line.
std::string WithFileName(const std::string& name) {
  return Replaced(kWellFormed, "*SCENE_FILENAME \n", "*SCENE_FILENAME " + name + "\n");
}

TEST(AseStructure, AcceptsAWellFormedFile) {
  // An empty string is the checker's verdict that no fault was found.
  EXPECT_EQ(CheckAseStructure(kWellFormed), "");
  // Spaces, brackets, single quotes, a backslash and an asterisk are all fine in the unquoted file
  // name. The cases below hold the other side of this rule: a brace, a double quote or a carriage
  // return there must be refused.
  EXPECT_EQ(CheckAseStructure(WithFileName("odd (1) 'x' \\*.model")), "");
}

// Each case makes one edit to the accepted sample and names a phrase from the message it must
// cause. Since the unedited sample passes the test above, a reported fault comes from the edit.
// When the sample changes, the patterns here must still match it.
TEST(AseStructure, FindsEachFault) {
  struct Case {
    // Shown in the failure trace, as the cases share the same checks.
    const char* what;
    // The whole edited file, not just the changed line.
    std::string text;
    const char* fault;  // the checker's message begins "line N: " and holds this
  };
  // Patterns carry neighbouring text where a short one would hit the wrong place: "Hull" followed
  // by the *NODE_TM line is the object's own name, not the one repeated inside the block. The
  // expected phrase can name a consequence of the edit. Without the brace that ends the face list,
  // the next line has two tabs while a third block is still open, so the tabs are reported. With
  // the texture vertex count lowered from 3 to 2, the report is about corner 2 of the texture
  // face, not about the count.
  const Case cases[] = {
      {"no signature", kWellFormed.substr(kWellFormed.find('\n') + 1), "ASE signature"},
      {"no final line feed", kWellFormed.substr(0, kWellFormed.size() - 1), "no line feed"},
      {"unknown line", Replaced(kWellFormed, "*MAP_SUBNO 1", "*MAP_SUBNO 2"), "not a known line"},
      {"five decimals", Replaced(kWellFormed, "64.000000", "64.00000"), "not a known line"},
      {"line split by a name",
       Replaced(kWellFormed, "\"Hull\"\n\t*NODE_TM", "\"Hu\nll\"\n\t*NODE_TM"), "not a known line"},
      {"brace not closed",
       Replaced(kWellFormed, "\t\t}\n\t\t*MESH_NUMTVERTEX 3", "\t\t*MESH_NUMTVERTEX 3"),
       "tabs where"},
      {"extra closing brace", kWellFormed + "}\n", "without an open block"},
      {"vertex count above the entries",
       Replaced(kWellFormed, "*MESH_NUMVERTEX 3", "*MESH_NUMVERTEX 4"), "a count of 4 over 3"},
      {"face count below the entries",
       Replaced(kWellFormed, "*MESH_NUMFACES 1", "*MESH_NUMFACES 0"), "a count of 0 over 1"},
      {"sub-material count", Replaced(kWellFormed, "*NUMSUBMTLS 1", "*NUMSUBMTLS 2"),
       "a count of 2 over 1"},
      {"texture vertex count", Replaced(kWellFormed, "*MESH_NUMTVERTEX 3", "*MESH_NUMTVERTEX 2"),
       "corner 2 names no written entry"},
      {"texture vertex count of a collision object",
       Replaced(kWellFormed, "*MESH_NUMTVERTEX 0", "*MESH_NUMTVERTEX 1"), "a count of 1 over 0"},
      {"entries numbered out of order",
       Replaced(kWellFormed, "*MESH_VERTEX 1\t", "*MESH_VERTEX 2\t"), "numbered 2 where 1"},
      {"face corner past the vertices", Replaced(kWellFormed, "A: 0 B: 1 C: 2", "A: 0 B: 1 C: 3"),
       "corner 3 names no written entry"},
      {"colour face corner",
       Replaced(kWellFormed, "*MESH_CFACE 0\t0\t1\t2", "*MESH_CFACE 0\t0\t1\t-1"), "corner -1"},
      {"vertex normal of no vertex",
       Replaced(kWellFormed, "*MESH_VERTEXNORMAL 2\t0.000000\t0.000000\t1.000000",
                "*MESH_VERTEXNORMAL 7\t0.000000\t0.000000\t1.000000"),
       "corner 7"},
      {"two vertex normals for a face",
       Replaced(kWellFormed, "\t\t\t\t*MESH_VERTEXNORMAL 0\t0.000000\t0.000000\t1.000000\n", ""),
       "fewer than 3 vertex normals"},
      {"entry outside its list",
       Replaced(kWellFormed, "\t\t}\n\t\t*MESH_FACE_LIST {\n",
                "\t\t\t*MESH_TVERT 0\t0.000000\t1.000000\t0.0000\n\t\t}\n\t\t*MESH_FACE_LIST {\n"),
       "outside its list"},
      {"smoothing group past 255",
       Replaced(kWellFormed, "*MESH_SMOOTHING 1 ", "*MESH_SMOOTHING 256 "), "smoothing group 256"},
      {"map number", Replaced(kWellFormed, "Map #1", "Map #0"), "map number 0"},
      {"quote in a name", Replaced(kWellFormed, "\"Hull\"\n\t*NODE_TM", "\"Hu\"ll\"\n\t*NODE_TM"),
       "not a known line"},
      {"quote forging structure", Replaced(kWellFormed, "\"a'b\"", "\"a\" } *GEOMOBJECT { \""),
       "not a known line"},
      {"tab in the comment", Replaced(kWellFormed, "say 'hi'", "say\t'hi'"), "not a known line"},
      {"carriage return in the file name", WithFileName("odd\r(1).model"), "not a known line"},
      {"brace in the file name", WithFileName("odd {1}.model"), "not a known line"},
      {"quote in the file name", WithFileName("odd \"1\".model"), "not a known line"},
      {"count line twice",
       Replaced(kWellFormed, "*MESH_NUMFACES 1\n", "*MESH_NUMFACES 1\n\t\t*MESH_NUMFACES 1\n"),
       "second count line"},
  };
  for (const Case& c : cases) {
    // Adds the case's name to any failure in this pass of the loop; the checks are non-fatal, so
    // the remaining cases still run.
    SCOPED_TRACE(c.what);
    // If the checker accepts the edited text, this is empty and both checks below fail, so a
    // missed fault can't slip through.
    const std::string fault = CheckAseStructure(c.text);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test: 0 when the message begins with "line ", npos otherwise.
    EXPECT_EQ(fault.rfind("line ", 0), 0u) << fault;
    // Only a fragment is compared, so the line number in the message may shift when lines are
    // added to the sample.
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
  }
}

// Each text is checked twice: strictly, where it must fail, and with options relaxed, where it
// must pass. A third check shows that relaxing these options does not let other faults through.
TEST(AseStructure, OptionsRelaxOnlyWhatTheyName) {
  // The sample has three vertex entries, numbered 0 to 2, so a count of -2 can't agree with them.
  // The minus sign must still be a permitted form for a count line, or the relaxed check below
  // would fail.
  const std::string overCount = Replaced(kWellFormed, "*MESH_NUMVERTEX 3", "*MESH_NUMVERTEX -2");
  AseCheckOptions relaxed;
  // Both options are switched off together for the wrong count; the corner option is tried by
  // itself further down.
  relaxed.countsMatchEntries = false;
  relaxed.cornersNameVertices = false;
  // Proves that the edit is a fault to begin with, so the acceptance that follows is due to the
  // options.
  EXPECT_NE(CheckAseStructure(overCount), "");
  EXPECT_EQ(CheckAseStructure(overCount, relaxed), "");
  // Still a known line shape and balanced braces.
  EXPECT_NE(CheckAseStructure(Replaced(overCount, "*MAP_SUBNO 1", "*MAP_SUBNO 2"), relaxed), "");

  // 65535 is the largest value an unsigned 16-bit corner can hold, far beyond the last vertex, 2.
  // The line keeps its usual shape, so only the corner's range is wrong.
  const std::string farCorner = Replaced(kWellFormed, "A: 0 B: 1 C: 2", "A: 0 B: 1 C: 65535");
  // The count option is left at its default here. That doesn't matter to the result, because this
  // edit leaves the counts of 3 vertices and 1 face in agreement with their entries.
  AseCheckOptions anyCorner;
  anyCorner.cornersNameVertices = false;
  EXPECT_NE(CheckAseStructure(farCorner), "");
  // Passing with this one option changed shows that the corner check can be relaxed without
  // touching the count check.
  EXPECT_EQ(CheckAseStructure(farCorner, anyCorner), "");
}

}  // namespace
