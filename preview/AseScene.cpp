/*
 * Parses the text of a scene file line by line into a render object and its collision objects,
 * checking the structure on the way. `LoadAseScene` opens the file and hands the stream to
 * `ReadAseScene`, which feeds every line to one `SceneReader`. The reader keeps the current object
 * and its announced counts between lines, so lines must arrive in file order. An object is checked
 * as a whole only when the next one starts, so the last one needs a `FinishObject` call after the
 * final line. The first problem ends the reading.
 */
#include "AseScene.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>

namespace preview {
namespace {

// Splits a line into blank- and tab-separated words, one at a time.
class Words {
 public:
  // Keeps only a view: the characters of `line` must outlive this object and the words taken from
  // it.
  explicit Words(std::string_view line) : rest_(line) {}

  // The next word, or an empty view at the end of the line.
  std::string_view Next() {
    size_t start = 0;
    while (start < rest_.size() && (rest_[start] == ' ' || rest_[start] == '\t')) ++start;
    size_t end = start;
    while (end < rest_.size() && rest_[end] != ' ' && rest_[end] != '\t') ++end;
    const std::string_view word = rest_.substr(start, end - start);
    // Drops the word but not the blank after it, so `Rest()` still starts with that separator.
    rest_.remove_prefix(end);
    return word;
  }

  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// The whole word must be the number. `from_chars` stops at the first character it cannot use, so
// "12:" fails the pointer comparison, and it takes no leading plus sign.
bool ParseInt(std::string_view word, int& value) {
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && !word.empty();
}

// The fixed format takes no exponent, so "1e5" stops at the "e" and is refused. `from_chars` also
// accepts "inf" and "nan", hence the finiteness test.
bool ParseFinite(std::string_view word, double& value) {
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value, std::chars_format::fixed);
  return result.ec == std::errc() && result.ptr == end && !word.empty() && std::isfinite(value);
}

// The word after `label` must be an integer, e.g. "A:" "12".
bool ParseLabelled(Words& words, std::string_view label, int& value) {
  return words.Next() == label && ParseInt(words.Next(), value);
}

class SceneReader {
 public:
  explicit SceneReader(AseScene& scene) : scene_(scene) {}

  bool ReadLine(std::string_view line, std::string& problem) {
    Words words(line);
    const std::string_view keyword = words.Next();
    if (keyword == "*GEOMOBJECT") return StartObject(problem);
    if (keyword == "*NUMSUBMTLS") {
      if (!ParseInt(words.Next(), scene_.materialCount) || scene_.materialCount < 0) {
        problem = "the material count is not a count";
        return false;
      }
      return true;
    }
    // The two keywords above are handled first because they may come before any object; those
    // below write through `object_`.
    if (object_ == nullptr) return true;  // nothing outside an object is drawn
    if (keyword == "*NODE_NAME") return ReadName(words.Rest());
    if (keyword == "*MESH_NUMVERTEX") return ReadCount(words, vertexCount_, "vertex", problem);
    if (keyword == "*MESH_NUMFACES") return ReadCount(words, faceCount_, "face", problem);
    if (keyword == "*MESH_VERTEX") return ReadVertex(words, problem);
    if (keyword == "*MESH_FACE") return ReadFace(words, problem);
    // Other keywords are skipped without complaint, so further blocks in the file do no harm.
    return true;
  }

  // Checks the object read last against its count lines.
  bool FinishObject(std::string& problem) {
    // Reached when the first object starts: there is no earlier one to check.
    if (object_ == nullptr) return true;
    const SceneObject& object = *object_;
    // -1 means that the count line has not been seen; a count of 0 is valid.
    if (vertexCount_ < 0 || faceCount_ < 0) {
      problem = "the object \"" + object.name + "\" has no vertex or face count";
      return false;
    }
    if (object.vertices.size() != static_cast<size_t>(vertexCount_) ||
        object.faces.size() != static_cast<size_t>(faceCount_)) {
      problem = "the object \"" + object.name + "\" announces " + std::to_string(vertexCount_) +
                " vertices and " + std::to_string(faceCount_) + " faces but lists " +
                std::to_string(object.vertices.size()) + " and " +
                std::to_string(object.faces.size());
      return false;
    }
    // Corners wait until the object is complete, so face lines may come before the vertices they
    // name. With 8 vertices, corners 0 to 7 pass and 8 is refused. Later code uses them directly
    // as indices.
    for (size_t f = 0; f < object.faces.size(); ++f) {
      for (const int corner : object.faces[f].corners) {
        if (corner < 0 || static_cast<size_t>(corner) >= object.vertices.size()) {
          problem = "face " + std::to_string(f) + " of the object \"" + object.name +
                    "\" names vertex " + std::to_string(corner) + ", beyond its " +
                    std::to_string(object.vertices.size()) + " vertices";
          return false;
        }
      }
    }
    return true;
  }

  bool SawObject() const { return object_ != nullptr; }

 private:
  bool StartObject(std::string& problem) {
    // Must come first: the lines below reset the counts that the finished object is checked
    // against.
    if (!FinishObject(problem)) return false;
    if (!renderObjectSeen_) {
      renderObjectSeen_ = true;
      object_ = &scene_.renderObject;
    } else {
      // Growing the vector may move the earlier objects, so `object_` is set again at once and no
      // older pointer into it is used.
      scene_.collisionObjects.emplace_back();
      object_ = &scene_.collisionObjects.back();
    }
    nameSeen_ = false;
    vertexCount_ = -1;
    faceCount_ = -1;
    return true;
  }

  // The first node name of an object is its own; the name is written between
  // quotes, unescaped, so everything between the first and the last quote.
  bool ReadName(std::string_view rest) {
    if (nameSeen_) return true;
    // Set even when no quoted name follows, so a later node name in the same object is never taken
    // for its own.
    nameSeen_ = true;
    // A name written "a"b" gives a"b. With a single quote mark both searches find the same place,
    // and the name stays empty.
    const size_t first = rest.find('"');
    const size_t last = rest.rfind('"');
    if (first != std::string_view::npos && last > first) {
      object_->name = std::string(rest.substr(first + 1, last - first - 1));
    }
    return true;
  }

  bool ReadCount(Words& words, int& count, const char* what, std::string& problem) {
    if (!ParseInt(words.Next(), count) || count < 0) {
      problem = std::string("the ") + what + " count is not a count";
      return false;
    }
    return true;
  }

  bool ReadVertex(Words& words, std::string& problem) {
    int number = 0;
    ScenePoint p{};
    if (!ParseInt(words.Next(), number) || !ParseFinite(words.Next(), p.x) ||
        !ParseFinite(words.Next(), p.y) || !ParseFinite(words.Next(), p.z)) {
      problem = "a vertex line without a number and three finite coordinates";
      return false;
    }
    // Keeps a vertex's number equal to its index: after 0 and 1 only 2 is accepted, so repeats and
    // gaps both fail.
    if (static_cast<size_t>(number) != object_->vertices.size() || number < 0) {
      problem = "vertex " + std::to_string(number) + " where vertex " +
                std::to_string(object_->vertices.size()) + " was due";
      return false;
    }
    object_->vertices.push_back(p);
    return true;
  }

  // "N: A: a B: b C: c AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING s *MESH_MTLID m"
  bool ReadFace(Words& words, std::string& problem) {
    SceneFace face{};
    int number = 0;
    // The number and its colon form one word, such as "12:"; the colon is cut off before parsing.
    const std::string_view numberWord = words.Next();
    int flag = 0;
    // The && chain runs left to right, which takes the words in line order and stops at the first
    // mismatch. The three edge flags must be integers, but their values are not kept.
    const bool parsed = !numberWord.empty() && numberWord.back() == ':' &&
                        ParseInt(numberWord.substr(0, numberWord.size() - 1), number) &&
                        ParseLabelled(words, "A:", face.corners[0]) &&
                        ParseLabelled(words, "B:", face.corners[1]) &&
                        ParseLabelled(words, "C:", face.corners[2]) &&
                        ParseLabelled(words, "AB:", flag) && ParseLabelled(words, "BC:", flag) &&
                        ParseLabelled(words, "CA:", flag) &&
                        ParseLabelled(words, "*MESH_SMOOTHING", face.smoothingGroup) &&
                        ParseLabelled(words, "*MESH_MTLID", face.materialId);
    if (!parsed) {
      problem =
          "a face line not of the form \"N: A: a B: b C: c AB: 1 BC: 1 CA: 0 "
          "*MESH_SMOOTHING s *MESH_MTLID m\"";
      return false;
    }
    if (static_cast<size_t>(number) != object_->faces.size() || number < 0) {
      problem = "face " + std::to_string(number) + " where face " +
                std::to_string(object_->faces.size()) + " was due";
      return false;
    }
    object_->faces.push_back(face);
    return true;
  }

  AseScene& scene_;
  // Points into `scene_`, at the object now being filled; null until the first object starts.
  SceneObject* object_ = nullptr;
  bool renderObjectSeen_ = false;
  bool nameSeen_ = false;
  int vertexCount_ = -1;
  int faceCount_ = -1;
};

}  // namespace

// Expects an empty `scene`: entries are appended, and vertex 0 is refused if the render object
// already holds vertices.
bool ReadAseScene(std::istream& in, AseScene& scene, std::string& error) {
  SceneReader reader(scene);
  std::string line;
  std::string problem;
  long lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // A stream opened in binary mode keeps the carriage return of a CR LF line end. Left in place,
    // it would stick to the last word and make its number fail to parse.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!reader.ReadLine(line, problem)) {
      error = "line " + std::to_string(lineNumber) + ": " + problem;
      return false;
    }
  }
  // `getline` stops both at the end and on a read error; only `bad()` tells them apart.
  if (in.bad()) {
    error = "the file could not be read";
    return false;
  }
  // Has to be asked separately, because `FinishObject` accepts the state without any object.
  if (!reader.SawObject()) {
    error = "no geometry object in the file";
    return false;
  }
  if (!reader.FinishObject(problem)) {
    error = "at the end: " + problem;
    return false;
  }
  return true;
}

bool LoadAseScene(const std::string& path, AseScene& scene, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = errno != 0 ? std::strerror(errno) : "the file could not be opened";
    return false;
  }
  return ReadAseScene(in, scene, error);
}

}  // namespace preview
