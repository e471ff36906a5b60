/*
 * Holds the table of options and what is derived from it: the help text, suggestions for a
 * mistyped long name, and the long names that an abbreviation could mean. All three functions walk
 * the same rows in table order, so a new row shows up in each of them without further change here.
 */
#include "OptionList.h"

#include <algorithm>

namespace cli {

namespace {

// The column at which the help's descriptions start.
constexpr size_t kHelpColumn = 24;

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference and
// the rows' text pointers.
const std::vector<OptionRow>& OptionRows() {
  // A row without a short letter has '\0' first, and an option that takes no value has null for
  // both its value's name and the complaint about a missing one. The help texts are broken into
  // lines by hand and carry no indent and no final line end, as OptionHelp adds both. Ranges and
  // defaults named in them are words only: nothing here enforces them, so they must be kept in
  // step with the code that does.
  static const std::vector<OptionRow> rows = {
      {'o', "output", "OUTPUT", "needs an output path",
       "where to write the ASE file; - for standard output;\n"
       "a directory with several inputs or -r, or a path\n"
       "ending in a separator (dir/); a directory that is\n"
       "missing is made, with the folders above it"},
      {'j', "jobs", "N", "needs a number of files",
       "convert N files at a time, 1 to 256 (default: the\n"
       "number of processors)"},
      {'\0', "up", "AXIS", "needs an axis",
       "the way up points in the 3D files: x, y, z, -x, -y\n"
       "or -z (default: each format's own); the file is\n"
       "turned so that it stands upright"},
      {'\0', "time-limit", "SECONDS", "needs a number of seconds",
       "processor time allowed for reading each 3D file, 1\n"
       "to 1000000 (default: 60, plus 10 per MiB of the file)"},
      {'\0', "read-root", "DIR", "needs a directory",
       "a 3D file may also read the files it refers to from\n"
       "DIR and below (default: its own directory and below)"},
      {'\0', "preview", "PNG", "needs a value",
       "also draw the written file into PNG: front, side,\n"
       "top and perspective, in the file's axes (z up); a\n"
       "directory for one picture per input with several"},
      {'\0', "preview-by", "KEY", "needs a value",
       "tint faces by smoothing (the default) or material"},
      {'\0', "preview-size", "WxH", "needs a value",
       "the picture's size in pixels, each side 200 to 8192\n"
       "(default 1200x900)"},
      {'\0', "collision", "KIND", "needs a value",
       "add collision built from the render meshes: box\n"
       "(MCDBX), convex (one MCDCX hull) or convex-each\n"
       "(one MCDCX hull per render mesh)"},
      {'\0', "hull-vertices", "N", "needs a value",
       "the most vertices a hull keeps, 4 to 255 (default 32)"},
      {'\0', "scale", "F", "needs a value", "multiply every position by F, a number above 0"},
      {'\0', "origin", "keep|center|bottom", "needs a value",
       "keep the positions (the default), or move\n"
       "the bounding box's center, or the center of its\n"
       "bottom face (lowest z), to 0"},
      {'\0', "max-triangles", "N", "needs a value",
       "simplify the render meshes to at most N triangles\n"
       "in all, 1 to 2147483647, keeping material borders,\n"
       "texture seams and hard edges"},
      {'\0', "simplify-error", "E", "needs a value",
       "simplify no further than the simplifier's estimate\n"
       "of the change reaches E times the model's size, E\n"
       "above 0 and at most 1 (default 0.01 with\n"
       "--max-triangles; alone, simplify as far as that\n"
       "allows)"},
      {'\0', "smoothing-angle", "DEG", "needs a value",
       "faces meeting at less than DEG degrees, 0 to 180,\n"
       "share a smoothing group, in every mesh (default:\n"
       "30, only where the normals are the faces' own:\n"
       "STL files and meshes without normals)"},
      {'\0', "textures", "DIR", "needs a path",
       "write the textures stored inside 3D files into DIR,\n"
       "an existing directory (default: beside each ASE\n"
       "file; needed when -o is - or another output that\n"
       "is not a file)"},
      {'r', "recursive", nullptr, nullptr,
       "convert every file of a readable format (see\n"
       "--formats) in the directories given and below;\n"
       "hidden files and folders are skipped, links to\n"
       "folders not followed, ASE files skipped, and\n"
       ".xml, .bin and .txt files that no reader takes\n"
       "and the reports of earlier runs passed over;\n"
       "-o DIR, --preview DIR and --textures DIR get the\n"
       "same tree of folders"},
      {'\0', "files-from", "LIST", "needs a file",
       "also convert the files named in LIST, one path a\n"
       "line as it is (blanks and quotes kept, empty lines\n"
       "skipped; - reads standard input)"},
      {'\0', "report", "FILE", "needs a path",
       "write a JSON report of the run into FILE (- for\n"
       "standard output): each input's outputs, status,\n"
       "warnings, counts and time"},
      {'\0', "depfile", "FILE", "needs a path",
       "write FILE, a Make rule for each output naming the\n"
       "input and every file its conversion read (buffers,\n"
       "material libraries, sibling parts), as compilers\n"
       "write them for Make, Ninja and CMake's DEPFILE;\n"
       "replaced only once completely written"},
      {'n', "no-clobber", nullptr, nullptr,
       "keep every output that exists; its input is not\n"
       "converted"},
      {'\0', "newer", nullptr, nullptr,
       "convert only inputs whose output is missing or older\n"
       "than the input or any file its last conversion read,\n"
       "as listed in the --depfile FILE of the last run (read\n"
       "before it is replaced); without one, the input alone"},
      {'\0', "watch", nullptr, nullptr,
       "after converting, wait, and convert a file again a\n"
       "moment after it or a file its conversion read\n"
       "changes, until stopped (Ctrl-C)"},
      {'v', "verbose", nullptr, nullptr,
       "say for each file what it read and wrote, the counts\n"
       "before and after each step, and each stage's time"},
      {'q', "quiet", nullptr, nullptr,
       "print errors only: no progress line, no warning,\n"
       "no note of what was simplified and no closing\n"
       "count of a batch (the exit status and the report\n"
       "are the same)"},
      {'\0', "formats", nullptr, nullptr, "list the readable file name extensions"},
      {'\0', "version", nullptr, nullptr, "print the version"},
      {'h', "help", nullptr, nullptr, "show this help"},
  };
  return rows;
}

// Each row becomes its names, padded to the description column, then its help text with the later
// lines indented to that same column.
std::string OptionHelp() {
  std::string help;
  for (const OptionRow& row : OptionRows()) {
    std::string names = "  ";
    if (row.shortName != '\0') names += std::string("-") + row.shortName + ", ";
    names += std::string("--") + row.longName;
    if (row.value != nullptr) names += std::string(" ") + row.value;
    // "  -o, --output OUTPUT" is 21 characters long and gets 3 blanks to reach column 24. "
    // --origin keep|center|bottom" is 29 long, so its description follows after two blanks, at
    // column 31, and only its later lines start at 24. The test also keeps the unsigned
    // subtraction from wrapping round on such long names.
    names += names.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - names.size(), ' ') : "  ";
    help += names;
    for (const char* c = row.help; *c != '\0'; ++c) {
      help += *c;
      // Indents the line that follows; a text ending in a line end would leave a line of blanks.
      if (*c == '\n') help += std::string(kHelpColumn, ' ');
    }
    help += '\n';
  }
  return help;
}

namespace {

// The number of single-character insertions, removals, changes and swaps
// of neighbours that turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the cost of turning the first i characters of a into the first j of b. The extra
  // row and column stand for the empty beginnings.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  // Reaching an empty text takes i removals; the row below likewise takes j insertions.
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      // The cheapest of removing a's character, inserting b's, or keeping or changing the one in
      // place. All three cells are already filled, because the loops go up row by row. "colison"
      // becomes "collision" by inserting an l and an i, so the distance is 2.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two neighbours in swapped order cost one step on top of what came before the pair: "nwe"
      // to "new" is 1, where changing both letters would cost 2. The checks on i and j keep the
      // indexes two back within the table.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::vector<std::string> NearestLongNames(const std::string& name) {
  // Two slips at most, and fewer than a third of the name's letters: "colison"
  // is --collision, "frobnicate" is no option.
  const size_t most = std::min<size_t>(2, std::max<size_t>(1, name.size() / 3));
  size_t best = most + 1;
  std::vector<std::string> nearest;
  for (const OptionRow& row : OptionRows()) {
    const size_t distance = EditDistance(name, row.longName);
    if (distance > best) continue;
    // A nearer name drops those gathered so far, while one at the same distance is added to them.
    // Names that tie are therefore returned together, in table order.
    if (distance < best) nearest.clear();
    best = distance;
    nearest.push_back(row.longName);
  }
  return nearest;
}

// More than one name in the result means that the prefix is ambiguous: "ver" gives both "verbose"
// and "version". An empty prefix matches every row, and a prefix that no name starts with gives an
// empty list.
std::vector<std::string> LongNamesStartingWith(const std::string& prefix) {
  std::vector<std::string> names;
  for (const OptionRow& row : OptionRows()) {
    const std::string longName = row.longName;
    // A full name wins over longer ones that begin with it. Without this, "preview" would be
    // ambiguous with "preview-by" and "preview-size" and could not be given at all.
    if (longName == prefix) return {longName};
    // A prefix longer than the name does not match, since compare then sees the whole, shorter
    // name.
    if (longName.compare(0, prefix.size(), prefix) == 0) names.push_back(longName);
  }
  return names;
}

}  // namespace cli
