/*
 * Checks an exported ASE text line by line against a table of line shapes and returns the first
 * fault, or an empty string. Run feeds each line to Line, which finds its shape and checks its
 * indentation; Apply then updates the stack of open blocks and, for each list, the count stated
 * and the entries seen. Closed compares the two when a block ends. These tallies start afresh with
 * each material list and geometry object, so the result depends on the lines coming in file order.
 */
#include "AseStructure.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace hardening {
namespace {

// The numbered lists of the file, and what a count line counts.
enum class List {
  // Stands for no list in a Shape's fields; its slot in the per-list arrays stays unused.
  None,
  Material,
  SubMaterial,
  Vertex,
  Face,
  TVertex,
  TFace,
  CVertex,
  CFace,
  FaceNormal,
  VertexNormal,
  // Must stay last: it gives the size of the Checker's per-list arrays.
  kCount
};
constexpr int kListCount = static_cast<int>(List::kCount);

enum class Effect { Plain, Open, Close };

// One line shape. The pattern has no leading tabs (the indentation is checked
// against the block depth) and uses %d for an integer, %f for a six-decimal
// number (or nan, inf) and %s for a text (see ForbiddenInText).
struct Shape {
  // Also serves as the line's identity: Apply and Closed compare it with literal text to find
  // special lines, so a pattern changed in the table may have to change there too.
  const char* pattern;
  Effect effect = Effect::Plain;
  List counts = List::None;     // the line's first %d counts this list
  List entry = List::None;      // the line is an entry, its first %d its number
  List opens = List::None;      // the block it opens holds this list
  List cornersOf = List::None;  // %d fields 2 to 4 name entries of this list
};

// Line takes the first shape that matches. The rows are filled by position, in the order of
// Shape's fields. Rows with zeros of three or four decimals do not overlap their %f twins, because
// %f demands exactly six decimals.
const Shape kShapes[] = {
    {"*3DSMAX_ASCIIEXPORT\t200"},
    {"*COMMENT \"%s\""},
    {"*SCENE {", Effect::Open},
    {"*SCENE_FILENAME %s"},
    {"*SCENE_FIRSTFRAME 0"},
    {"*SCENE_LASTFRAME %d"},
    {"*SCENE_FRAMESPEED 30"},
    {"*SCENE_TICKSPERFRAME 1"},
    {"*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000"},
    {"*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000"},
    {"}", Effect::Close},
    {"*MATERIAL_LIST {", Effect::Open, List::None, List::None, List::Material},
    {"*MATERIAL_COUNT %d", Effect::Plain, List::Material},
    {"*MATERIAL %d {", Effect::Open, List::None, List::Material, List::SubMaterial},
    {"*MATERIAL_NAME \"%s\""},
    {"*MATERIAL_CLASS \"Standard\""},
    {"*MATERIAL_AMBIENT 0.000\t0.000\t0.000"},
    {"*MATERIAL_DIFFUSE 0.000\t0.000\t0.000"},
    {"*MATERIAL_SPECULAR 0.000\t0.000\t0.000"},
    {"*MATERIAL_SHINE 0.0000"},
    {"*MATERIAL_TRANSPARENCY 1.0000"},
    {"*MATERIAL_AMBIENT %f\t%f\t%f"},
    {"*MATERIAL_DIFFUSE %f\t%f\t%f"},
    {"*MATERIAL_SPECULAR %f\t%f\t%f"},
    {"*MATERIAL_SHINE %f"},
    {"*MATERIAL_TRANSPARENCY %f"},
    {"*MATERIAL_SHINESTRENGTH 0.00000"},
    {"*MATERIAL_WIRESIZE 1.00000"},
    {"*NUMSUBMTLS %d", Effect::Plain, List::SubMaterial},
    {"*SUBMATERIAL %d {", Effect::Open, List::None, List::SubMaterial},
    {"*MATERIAL_SHADING Blinn"},
    {"*MATERIAL_XP_FALLOFF 0.00000"},
    {"*MATERIAL_SELFILLUM 0.00000"},
    {"*MATERIAL_FALLOFF In"},
    {"*MATERIAL_XP_TYPE Filter"},
    {"*MAP_DIFFUSE {", Effect::Open},
    {"*MAP_NAME \"Map #%d\""},
    {"*MAP_CLASS \"Bitmap\""},
    {"*MAP_SUBNO 1"},
    {"*MAP_AMOUNT 1.000"},
    {"*BITMAP \"%s\""},
    {"*MAP_TYPE Screen"},
    {"*UVW_U_OFFSET 0.000"},
    {"*UVW_V_OFFSET 0.000"},
    {"*UVW_U_TILING 1.000"},
    {"*UVW_V_TILING 1.000"},
    {"*UVW_ANGLE 0.000"},
    {"*UVW_BLUR 1.000"},
    {"*UVW_BLUR_OFFSET 0.000"},
    {"*UVW_NOISE_AMT 1.000"},
    {"*UVW_NOISE_SIZE 1.000"},
    {"*UVW_NOISE_LEVEL 1"},
    {"*UVW_NOISE_PHASE 0.000"},
    {"*BITMAP_FILTER Pyramidal"},
    {"*GEOMOBJECT {", Effect::Open},
    {"*NODE_NAME \"%s\""},
    {"*NODE_TM {", Effect::Open},
    {"*INHERIT_POS 0 0 0"},
    {"*INHERIT_ROT 0 0 0"},
    {"*INHERIT_SCL 0 0 0"},
    {"*TM_ROW0 1.000000\t0.000000\t0.000000"},
    {"*TM_ROW1 0.000000\t1.000000\t0.000000"},
    {"*TM_ROW2 0.000000\t0.000000\t1.000000"},
    {"*TM_ROW3 0.000000\t0.000000\t0.000000"},
    {"*TM_POS 0.000000\t0.000000\t0.000000"},
    {"*TM_ROTAXIS 0.000000\t0.000000\t0.000000"},
    {"*TM_ROTANGLE 0.000000"},
    {"*TM_SCALE 1.000000\t1.000000\t1.000000"},
    {"*TM_SCALEAXIS 0.000000\t0.000000\t0.000000"},
    {"*TM_SCALEAXISANG 0.000000"},
    {"*MESH {", Effect::Open},
    {"*TIMEVALUE 0"},
    {"*MESH_NUMVERTEX %d", Effect::Plain, List::Vertex},
    {"*MESH_NUMFACES %d", Effect::Plain, List::Face},
    {"*MESH_VERTEX_LIST {", Effect::Open, List::None, List::None, List::Vertex},
    {"*MESH_VERTEX %d\t%f\t%f\t%f", Effect::Plain, List::None, List::Vertex},
    {"*MESH_FACE_LIST {", Effect::Open, List::None, List::None, List::Face},
    {"*MESH_FACE %d: A: %d B: %d C: %d AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING %d \t*MESH_MTLID %d",
     Effect::Plain, List::None, List::Face, List::None, List::Vertex},
    {"*MESH_NUMTVERTEX %d", Effect::Plain, List::TVertex},
    {"*MESH_TVERTLIST {", Effect::Open, List::None, List::None, List::TVertex},
    {"*MESH_TVERT %d\t%f\t%f\t0.0000", Effect::Plain, List::None, List::TVertex},
    {"*MESH_NUMTVFACES %d", Effect::Plain, List::TFace},
    {"*MESH_TFACELIST {", Effect::Open, List::None, List::None, List::TFace},
    {"*MESH_TFACE %d\t%d\t%d\t%d", Effect::Plain, List::None, List::TFace, List::None,
     List::TVertex},
    {"*MESH_NUMCVERTEX %d", Effect::Plain, List::CVertex},
    {"*MESH_CVERTLIST {", Effect::Open, List::None, List::None, List::CVertex},
    {"*MESH_VERTCOL %d\t1.0000\t1.0000\t1.0000", Effect::Plain, List::None, List::CVertex},
    {"*MESH_VERTCOL %d\t0.0000\t0.0000\t0.0000", Effect::Plain, List::None, List::CVertex},
    {"*MESH_NUMCVFACES %d", Effect::Plain, List::CFace},
    {"*MESH_CFACELIST {", Effect::Open, List::None, List::None, List::CFace},
    {"*MESH_CFACE %d\t%d\t%d\t%d", Effect::Plain, List::None, List::CFace, List::None,
     List::CVertex},
    {"*MESH_NORMALS {", Effect::Open, List::None, List::None, List::FaceNormal},
    {"*MESH_FACENORMAL %d\t%f\t%f\t%f", Effect::Plain, List::None, List::FaceNormal},
    {"*MESH_VERTEXNORMAL %d\t%f\t%f\t%f", Effect::Plain, List::None, List::VertexNormal},
    {"*PROP_MOTIONBLUR 0"},
    {"*PROP_CASTSHADOW 1"},
    {"*PROP_RECVSHADOW 1"},
    {"*MATERIAL_REF 0"},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True for a byte that a text of the file cannot hold: a control byte or a
// double quotation mark anywhere, and a brace where the text stands without
// quotes (the scene file name).
bool ForbiddenInText(char c, bool quoted) {
  // Without the unsigned conversion, bytes from 0x80 up would be negative where char is signed,
  // pass for control bytes, and make every UTF-8 text fail.
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f || c == '"' || (!quoted && (c == '{' || c == '}'));
}

// Matches line[at..] against pattern[p..]; appends the %d values to `ints`.
bool Match(const char* const pattern, const std::string& line, size_t at,
           std::vector<long long>& ints) {
  // Walks the pattern and the line together and recurses only at a %s. A failed match can leave
  // numbers in `ints`, so the caller has to clear or trim it.
  const char* p = pattern;
  while (*p != '\0') {
    if (p[0] != '%') {
      if (at >= line.size() || line[at] != *p) return false;
      ++p;
      ++at;
      continue;
    }
    const char conversion = p[1];
    // Looks at the pattern character before the %, and so must be taken before `p` moves on; the
    // first test keeps it from reading in front of the pattern.
    const bool quoted = p > pattern && p[-1] == '"';
    p += 2;
    if (conversion == 's') {
      // A text: try every length, longest first, up to its first byte that
      // no text may hold.
      size_t last = at;
      while (last < line.size() && !ForbiddenInText(line[last], quoted)) ++last;
      // The test compares before it decrements, so the loop ends with the empty text and the
      // unsigned `end` cannot wrap. With `at` 4 and `last` 6 it tries ends 6, 5 and 4. Shorter
      // lengths matter when the pattern goes on with characters that the text may hold too.
      for (size_t end = last + 1; end-- > at;) {
        // Drops the numbers that a failed attempt added, so that the next one starts from the same
        // list.
        const size_t kept = ints.size();
        if (Match(p, line, end, ints)) return true;
        ints.resize(kept);
      }
      return false;
    }
    // The sign is taken before the nan and inf tests, so "-nan" and "-inf" match %f as well.
    const bool negative = at < line.size() && line[at] == '-';
    if (negative) ++at;
    // `at` never passes the end of the line, so compare does not throw, and at the very end it
    // simply finds no match.
    if (conversion == 'f' && line.compare(at, 3, "nan") == 0) {
      at += 3;
    } else if (conversion == 'f' && line.compare(at, 3, "inf") == 0) {
      at += 3;
    } else {
      const size_t start = at;
      long long value = 0;
      while (at < line.size() && IsDigit(line[at])) {
        // Only the first 18 digits are added up, which cannot overflow a long long; further ones
        // are still consumed. The integer part of a large float runs to 39 digits.
        if (at - start < 18) value = value * 10 + (line[at] - '0');
        ++at;
      }
      if (at == start) return false;
      if (conversion == 'd') {
        // "0" passes and "07" does not.
        if (at - start > 1 && line[start] == '0') return false;  // no leading zeros
        ints.push_back(negative ? -value : value);
      } else {
        if (at >= line.size() || line[at] != '.') return false;
        // `at` is on the point here. In "1.500000" that is index 1, the digits are 2 to 7, and
        // `at` moves to 8; a seventh decimal there is refused.
        for (size_t i = 1; i <= 6; ++i) {
          if (at + i >= line.size() || !IsDigit(line[at + i])) return false;
        }
        at += 7;
        if (at < line.size() && IsDigit(line[at])) return false;
      }
    }
  }
  // The pattern has run out, so anything left on the line makes it a mismatch.
  return at == line.size();
}

// The pointer leads into kShapes, which lives as long as the program.
struct Block {
  const Shape* shape;
};

// Good for one text only: the line number, the stack and the tallies are not reset between calls
// of Run.
class Checker {
 public:
  explicit Checker(const AseCheckOptions& options) : options_(options) {}

  std::string Run(const std::string& text) {
    // Has to come first, since back() on an empty string is undefined.
    if (text.empty()) return "the text is empty";
    if (text.back() != '\n') {
      const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
      return "line " + std::to_string(lines) + ": the last line has no line feed";
    }
    size_t start = 0;
    while (start < text.size()) {
      // Always finds a line feed, because the text is known to end in one.
      const size_t end = text.find('\n', start);
      // Counted before the line is checked, so that faults name the current line, starting from 1.
      ++lineNumber_;
      if (!Line(text.substr(start, end - start))) return fault_;
      start = end + 1;
    }
    if (!stack_.empty()) return Fault(std::to_string(stack_.size()) + " blocks left open");
    return std::string();
  }

 private:
  // Returns false so that a check can record its fault and stop in one statement. Run ends at the
  // first false, so the first fault is the one reported.
  bool Fail(const std::string& what) {
    fault_ = Fault(what);
    return false;
  }
  std::string Fault(const std::string& what) const {
    return "line " + std::to_string(lineNumber_) + ": " + what;
  }

  // Each object states its own counts. Without this the second object's vertex count would be
  // refused as a second count line for the same list.
  void ResetObject() {
    for (int i = 0; i < kListCount; ++i) {
      stated_[i] = -1;
      statedSeen_[i] = false;
      seen_[i] = 0;
    }
    pendingVertexNormals_ = 0;
  }

  bool Line(const std::string& text) {
    size_t tabs = 0;
    while (tabs < text.size() && text[tabs] == '\t') ++tabs;
    const std::string body = text.substr(tabs);
    // Compares the whole line, indentation included, so a tab before the signature fails here.
    if (lineNumber_ == 1 && text != "*3DSMAX_ASCIIEXPORT\t200") {
      return Fail("the file does not begin with the ASE signature");
    }
    const Shape* shape = nullptr;
    std::vector<long long> ints;
    for (const Shape& candidate : kShapes) {
      // A candidate that failed halfway may have left numbers behind.
      ints.clear();
      if (Match(candidate.pattern, body, 0, ints)) {
        shape = &candidate;
        break;
      }
    }
    if (shape == nullptr) return Fail("not a known line: \"" + text + "\"");

    // The depth before this line takes effect: an opening line is indented like its neighbours,
    // and what follows it one tab deeper. A closing brace lines up with its opening line, hence
    // one less.
    size_t expectedTabs = stack_.size();
    if (shape->effect == Effect::Close) {
      if (stack_.empty()) return Fail("a closing brace without an open block");
      expectedTabs = stack_.size() - 1;
    }
    // Vertex normals stand one tab deeper than their face normal although no block opens between
    // them.
    if (shape->entry == List::VertexNormal) ++expectedTabs;
    if (tabs != expectedTabs) {
      return Fail(std::to_string(tabs) + " tabs where the block depth asks for " +
                  std::to_string(expectedTabs));
    }
    return Apply(*shape, ints);
  }

  // The order matters. Tallies are reset before this line is counted, and Entry looks at the
  // enclosing block, so it must run before the line's own block is pushed.
  bool Apply(const Shape& shape, const std::vector<long long>& ints) {
    const std::string pattern = shape.pattern;
    if (pattern == "*GEOMOBJECT {" || pattern == "*MATERIAL_LIST {") ResetObject();
    // Sub-materials are numbered from 0 within each material, so only their tally restarts; the
    // material's own tally runs on through the list.
    if (pattern == "*MATERIAL %d {") {
      stated_[static_cast<int>(List::SubMaterial)] = -1;
      statedSeen_[static_cast<int>(List::SubMaterial)] = false;
      seen_[static_cast<int>(List::SubMaterial)] = 0;
    }
    if (shape.counts != List::None) {
      const int k = static_cast<int>(shape.counts);
      if (statedSeen_[k]) return Fail("a second count line for the same list");
      statedSeen_[k] = true;
      // Every shape that counts a list has a %d, so `ints` is not empty here.
      stated_[k] = ints[0];
    }
    if (shape.entry != List::None && !Entry(shape, ints)) return false;
    // Map numbers run one ahead of the sub-material they stand in: sub-material 0 holds "Map #1".
    if (pattern == "*MAP_NAME \"Map #%d\"" && ints[0] != lastSubMaterial_ + 1) {
      return Fail("map number " + std::to_string(ints[0]) + " in sub-material " +
                  std::to_string(lastSubMaterial_));
    }
    if (shape.effect == Effect::Open) stack_.push_back(Block{&shape});
    if (shape.effect == Effect::Close) {
      // Line has already refused a brace without an open block, so the stack is not empty. The
      // shape is fetched before the pop, which destroys the Block.
      const Shape* closed = stack_.back().shape;
      stack_.pop_back();
      return Closed(*closed);
    }
    return true;
  }

  // Only the innermost block counts; one that opens no list gives None, and an entry directly
  // inside it is refused.
  List EnclosingList() const { return stack_.empty() ? List::None : stack_.back().shape->opens; }

  bool Entry(const Shape& shape, const std::vector<long long>& ints) {
    const List list = shape.entry;
    const int k = static_cast<int>(list);
    // Vertex normals have no block of their own and stand among the face normals.
    const List required = list == List::VertexNormal ? List::FaceNormal : list;
    if (EnclosingList() != required) return Fail("an entry outside its list");
    if (list == List::VertexNormal) {
      // Each face normal allows three vertex normals, and each of those uses one up, so a fourth
      // is refused here.
      if (pendingVertexNormals_ == 0) return Fail("a vertex normal without its face normal");
      --pendingVertexNormals_;
      // Leaves before the numbering check: a vertex normal carries the number of its vertex, which
      // may repeat and follows no sequence.
      return CheckCorner(ints[0], List::Vertex);
    }
    if (list == List::FaceNormal) {
      // Catches a face normal that comes too early; for the last one in the list, Closed makes the
      // same check.
      if (pendingVertexNormals_ != 0) return Fail("a face normal with fewer than 3 vertex normals");
      pendingVertexNormals_ = 3;
    }
    if (list == List::SubMaterial) lastSubMaterial_ = ints[0];
    // Entries are numbered from 0 without gaps, so the number of entries seen so far is the next
    // one due.
    if (options_.countsMatchEntries && ints[0] != seen_[k]) {
      return Fail("entry numbered " + std::to_string(ints[0]) + " where " +
                  std::to_string(seen_[k]) + " comes next");
    }
    ++seen_[k];
    // On a face line the numbers are the face, its three corners, the smoothing group and the
    // material id. The group is checked whatever the options say; the id is not checked.
    if (list == List::Face && (ints[4] < 0 || ints[4] > 255)) {
      return Fail("smoothing group " + std::to_string(ints[4]) + " outside 0..255");
    }
    if (shape.cornersOf != List::None) {
      for (size_t c = 1; c <= 3; ++c) {
        if (!CheckCorner(ints[c], shape.cornersOf)) return false;
      }
    }
    return true;
  }

  bool CheckCorner(long long corner, List of) {
    // With this option off, a corner passes even when no count line came before it.
    if (!options_.cornersNameVertices) return true;
    const int k = static_cast<int>(of);
    if (!statedSeen_[k]) return Fail("a corner before the count of what it names");
    // Held against the stated count rather than the entries seen: a count of 8 allows corners 0 to
    // 7.
    if (corner < 0 || corner >= stated_[k]) {
      return Fail("corner " + std::to_string(corner) + " names no written entry (there are " +
                  std::to_string(stated_[k]) + ")");
    }
    return true;
  }

  // Compares the count line of `list` with the entries seen.
  bool CountMatches(List list, long long entries) {
    const int k = static_cast<int>(list);
    if (!statedSeen_[k]) {
      // A list may go without a count line only when it has no entries, and that holds even when
      // counts need not match.
      if (entries != 0) return Fail("entries without a count line");
      return true;
    }
    if (options_.countsMatchEntries && stated_[k] != entries) {
      return Fail("a count of " + std::to_string(stated_[k]) + " over " + std::to_string(entries) +
                  " entries");
    }
    return true;
  }

  // Runs after the block has left the stack. Blocks not named here have nothing to compare at
  // their end.
  bool Closed(const Shape& closed) {
    const std::string pattern = closed.pattern;
    if (pattern == "*MESH_NORMALS {" && pendingVertexNormals_ != 0) {
      return Fail("a face normal with fewer than 3 vertex normals");
    }
    if (pattern == "*MATERIAL_LIST {") {
      return CountMatches(List::Material, seen_[static_cast<int>(List::Material)]);
    }
    if (pattern == "*MATERIAL %d {") {
      return CountMatches(List::SubMaterial, seen_[static_cast<int>(List::SubMaterial)]);
    }
    // Mesh lists are compared only when the whole object ends, so a count line and its list may
    // come in either order unless a corner check needs the count first.
    if (pattern == "*GEOMOBJECT {") {
      const List lists[] = {List::Vertex, List::Face,    List::TVertex,
                            List::TFace,  List::CVertex, List::CFace};
      for (List list : lists) {
        if (!CountMatches(list, seen_[static_cast<int>(list)])) return false;
      }
      // One face normal per face.
      const long long faceNormals = seen_[static_cast<int>(List::FaceNormal)];
      // Face normals have no count line, so they are compared with the faces seen; an object with
      // faces but no normals fails here.
      if (options_.countsMatchEntries && faceNormals != seen_[static_cast<int>(List::Face)]) {
        return Fail(std::to_string(faceNormals) + " face normals for " +
                    std::to_string(seen_[static_cast<int>(List::Face)]) + " faces");
      }
    }
    return true;
  }

  AseCheckOptions options_;
  std::vector<Block> stack_;
  // Meaningful only where `statedSeen_` is set. The flag is needed because a file can state a
  // negative count, so -1 alone would not tell a missing line.
  long long stated_[kListCount] = {};
  bool statedSeen_[kListCount] = {};
  long long seen_[kListCount] = {};
  // Vertex normals still due for the latest face normal, 0 to 3.
  int pendingVertexNormals_ = 0;
  // Set by Entry and read by Apply for the map number; ResetObject leaves it alone.
  long long lastSubMaterial_ = -1;
  size_t lineNumber_ = 0;
  std::string fault_;
};

}  // namespace

// Uses a new Checker for each call, so nothing carries over from one text to the next.
std::string CheckAseStructure(const std::string& text, const AseCheckOptions& options) {
  Checker checker(options);
  return checker.Run(text);
}

}  // namespace hardening
