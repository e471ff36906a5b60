/*
 * Turns the counters and lists gathered during an import into warning lines for the user. The
 * conversion raises the counters as it works, some of them through CutToFit here, so the lines are
 * complete only once the conversion has ended. Summary starts with the lines of RefusalLines and
 * then adds those for the other losses that occurred. An import with nothing to report yields an
 * empty list.
 */
#include "ImportNotes.h"

#include <string>
#include <vector>

#include "Counted.h"
#include "SceneImport.h"
#include "ShownText.h"
#include "TextFit.h"
#include "TextRule.h"

namespace sceneimport {

// Counts texts, not bytes: a text that loses 40 bytes adds 1, and one that fits adds nothing.
void CutToFit(std::string& text, size_t capacity, int& cutCount) {
  if (common::CutToFit(text, capacity)) ++cutCount;
}

// Nothing is merged here: a reference listed twice gives two lines.
std::vector<std::string> ImportNotes::RefusalLines() const {
  std::vector<std::string> lines;
  for (const RefusedReference& reference : refusedReferences) {
    lines.push_back("the file refers to " + common::ShownText(reference.path) +
                    (reference.notRegular
                         ? ", which is not a regular file; taken as missing"
                         : ", outside the folders it may read (its own and those below it, and "
                           "any --read-root); taken as missing"));
  }
  return lines;
}

std::vector<std::string> ImportNotes::Summary() const {
  std::vector<std::string> lines = RefusalLines();
  if (droppedPoints > 0 || droppedLines > 0) {
    // With 3 points and 1 line dropped, this becomes "3 points and 1 line". The joining word goes
    // in only when both counts are above zero.
    std::string what;
    if (droppedPoints > 0) what = common::Counted(droppedPoints, "point", "points");
    if (droppedPoints > 0 && droppedLines > 0) what += " and ";
    if (droppedLines > 0) what += common::Counted(droppedLines, "line", "lines");
    lines.push_back("dropped " + what + ": only triangles are exported");
  }
  for (const RefusedTexture& refused : refusedTextures) {
    lines.push_back("material \"" + ase::QuotedText(refused.materialName) +
                    "\": its embedded texture is not written: " + refused.reason);
  }
  if (emptyMeshes > 0) {
    lines.push_back("dropped " + common::Counted(emptyMeshes, "empty mesh", "empty meshes") +
                    " (no faces or no vertices)");
  }
  for (const std::string& line : common::CutTextLines(cutTexts)) lines.push_back(line);
  // Worded without Counted, because the singular and the plural differ in several places of the
  // sentence, down to "it" and "them" at its end.
  if (nonFiniteNormals > 0) {
    lines.push_back(
        nonFiniteNormals == 1
            ? "1 vertex normal is not a finite number: replaced by the smoothed normal of the "
              "faces around it"
            : std::to_string(nonFiniteNormals) +
                  " vertex normals are not finite numbers: replaced by the smoothed normals of the "
                  "faces around them");
  }
  if (nonFiniteTexCoords > 0) {
    lines.push_back(common::Counted(nonFiniteTexCoords, "vertex has", "vertices have") +
                    " texture coordinates that are not finite numbers: written as 0");
  }
  if (nonFiniteMaterialValues > 0) {
    lines.push_back(common::Counted(nonFiniteMaterialValues,
                                    "material value is not a finite number",
                                    "material values are not finite numbers") +
                    ": the defaults written instead");
  }
  if (sharedSmoothingGroups > 0) {
    lines.push_back(
        common::Counted(sharedSmoothingGroups, "smooth patch shares", "smooth patches share") +
        " a smoothing group with a neighbour: 32 groups are not enough");
  }
  return lines;
}

}  // namespace sceneimport
