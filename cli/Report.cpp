/*
 * Turns the outcome of each conversion into JSON and back. FileObject builds the object for one
 * file; FileReportJson puts it on one line, which ParseFileReport reads back, and RunReportJson
 * gathers the same objects into the indented document. The keys written here and the keys parsed
 * must therefore change together. The ordered JSON type keeps keys in the order they are assigned,
 * and BeginsAsRunReport depends on that when it knows a document by its first two keys.
 */
#include "Report.h"

#include <cstring>
#include <exception>
#include <nlohmann/json.hpp>

#include "CollisionName.h"
#include "PathNames.h"
#include "ShownText.h"

namespace cli {
namespace {

using json = nlohmann::ordered_json;

// An indent of -1 gives a single line, 0 or more breaks the lines. With the replace handler,
// invalid UTF-8 becomes U+FFFD where dump would otherwise throw.
std::string Dumped(const json& value, int indent) {
  return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

// A text of the report as JSON holds it: a byte that is not UTF-8 (in a
// file name of another encoding) shown as "\xHH", as the command's lines
// show it, rather than thrown on or replaced.
json Text(const std::string& text) { return common::Utf8Shown(text); }

// A path of the report, spelled as the command's lines spell it
// (common::ShownSpelling).
json PathText(const std::string& path) { return Text(common::ShownSpelling(path)); }

json Paths(const std::vector<std::string>& paths) {
  json list = json::array();
  for (const std::string& path : paths) list.push_back(PathText(path));
  return list;
}

json Texts(const std::vector<std::string>& texts) {
  json list = json::array();
  for (const std::string& text : texts) list.push_back(Text(text));
  return list;
}

json FileObject(const FileReport& report) {
  json file = json::object();
  file["input"] = PathText(report.input);
  // Neither flag set means failed, and written wins should both be set. The reason is left out for
  // a written file, so the parser asks for it only under the other statuses.
  file["status"] = report.written ? "written" : report.kept ? "kept" : "failed";
  if (!report.written) file["reason"] = Text(report.reason);
  file["outputs"] = {{"ase", PathText(report.ase)},
                     {"preview", report.preview.empty() ? json(nullptr) : PathText(report.preview)},
                     {"textures", Paths(report.textures)}};
  file["warnings"] = Texts(report.warnings);
  // Null rather than zeros, so that a model that was not counted differs from an empty one.
  if (report.counted) {
    const ModelCounts& c = report.counts;
    file["counts"] = {{"meshes", c.meshes},
                      {"vertices", c.vertices},
                      {"triangles", c.triangles},
                      {"materials", c.materials},
                      {"collisionObjects", c.collisionObjects}};
  } else {
    file["counts"] = nullptr;
  }
  if (report.simplified) {
    file["simplification"] = {{"trianglesBefore", report.trianglesBefore},
                              {"trianglesAfter", report.trianglesAfter},
                              {"error", report.simplifyError}};
  } else {
    file["simplification"] = nullptr;
  }
  file["seconds"] = report.seconds;
  return file;
}

}  // namespace

ModelCounts CountModel(const msModel& model) {
  ModelCounts counts;
  counts.materials = static_cast<long long>(model.materials.size());
  for (const msMesh& mesh : model.meshes) {
    // A collision mesh adds to collisionObjects alone. A render mesh of 8 vertices and 12
    // triangles beside a collision mesh of the same size gives 1 mesh, 8 vertices, 12 triangles
    // and 1 collision object.
    if (ase::IsCollisionMeshName(mesh.name.c_str())) {
      ++counts.collisionObjects;
      continue;
    }
    ++counts.meshes;
    counts.vertices += static_cast<long long>(mesh.vertices.size());
    counts.triangles += static_cast<long long>(mesh.triangles.size());
  }
  return counts;
}

std::string FileReportJson(const FileReport& report) { return Dumped(FileObject(report), -1); }

bool ParseFileReport(const std::string& text, FileReport& report) {
  try {
    const json file = json::parse(text);
    // Filled apart from the caller's report, which stays as it was when a missing key or a value
    // of the wrong type throws halfway.
    FileReport r;
    r.input = file.at("input").get<std::string>();
    r.written = file.at("status").get<std::string>() == "written";
    // A status that is neither word reads as failed, and then needs a reason.
    r.kept = file.at("status").get<std::string>() == "kept";
    if (!r.written) r.reason = file.at("reason").get<std::string>();
    const json& outputs = file.at("outputs");
    r.ase = outputs.at("ase").get<std::string>();
    if (!outputs.at("preview").is_null()) r.preview = outputs.at("preview").get<std::string>();
    r.textures = outputs.at("textures").get<std::vector<std::string>>();
    r.warnings = file.at("warnings").get<std::vector<std::string>>();
    const json& counts = file.at("counts");
    r.counted = !counts.is_null();
    if (r.counted) {
      r.counts.meshes = counts.at("meshes").get<long long>();
      r.counts.vertices = counts.at("vertices").get<long long>();
      r.counts.triangles = counts.at("triangles").get<long long>();
      r.counts.materials = counts.at("materials").get<long long>();
      r.counts.collisionObjects = counts.at("collisionObjects").get<long long>();
    }
    const json& simplification = file.at("simplification");
    r.simplified = !simplification.is_null();
    if (r.simplified) {
      r.trianglesBefore = simplification.at("trianglesBefore").get<long long>();
      r.trianglesAfter = simplification.at("trianglesAfter").get<long long>();
      r.simplifyError = simplification.at("error").get<double>();
    }
    r.seconds = file.at("seconds").get<double>();
    report = std::move(r);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string RunReportJson(const std::vector<FileReport>& files) {
  json document = json::object();
  document["version"] = kReportVersion;
  long long written = 0, kept = 0;
  json list = json::array();
  for (const FileReport& file : files) {
    if (file.written) ++written;
    if (file.kept) ++kept;
    list.push_back(FileObject(file));
  }
  document["written"] = written;
  // What is left over: 5 files with 3 written and 1 kept give 1 failed. This holds as long as no
  // file is both written and kept, since it would be subtracted twice.
  document["failed"] = static_cast<long long>(files.size()) - written - kept;
  if (kept != 0) document["kept"] = kept;
  document["files"] = std::move(list);
  return Dumped(document, 2) + "\n";
}

bool BeginsAsRunReport(const std::string& start) {
  size_t at = 0;
  auto blanks = [&] {
    while (at < start.size() && std::strchr(" \t\r\n", start[at]) != nullptr) ++at;
  };
  // Steps over blanks, then over `text` if it comes next. A start that ends too soon compares as
  // different, so it gives false without reading past the end.
  auto take = [&](const char* text) {
    blanks();
    const size_t length = std::strlen(text);
    if (start.compare(at, length, text) != 0) return false;
    at += length;
    return true;
  };
  if (!take("{") || !take("\"version\"") || !take(":")) return false;
  blanks();
  const size_t digits = at;
  while (at < start.size() && start[at] >= '0' && start[at] <= '9') ++at;
  // At least one digit must stand between the colon and the comma. The document as RunReportJson
  // returns it needs 29 bytes to get through the second key with a one-digit version; a shorter
  // start is not recognised.
  return at > digits && take(",") && take("\"written\"");
}

}  // namespace cli
