/*
 * Flattens a job and the preview's options into one string and rebuilds them. The order is the
 * four texts, the number of read roots, the roots themselves, then one PlainParts block. The bytes
 * carry no field names or version, so PackJob and UnpackJob must change together. A job's refused
 * and kept words are not carried.
 */
#include "JobTransfer.h"

#include <cstring>
#include <type_traits>

namespace cli {

namespace {

// The parts of a job other than its texts, copied as they are.
struct PlainParts {
  unsigned long importSeconds;
  CollisionRequest collision;
  UpAxis up;
  ShapeRequest shape;
  bool quiet;
  bool texturesBeside;
  bool verbose;
  ClaimsHandle claims;
  long long reportEntry;
  PreviewOptions previewOptions;
};
// Copying the bytes in and out is defined only for such types: a std::string added to
// PreviewOptions, say, stops the build here.
static_assert(std::is_trivially_copyable_v<PlainParts>);

void PutBytes(std::string& out, const void* data, size_t size) {
  out.append(static_cast<const char*>(data), size);
}

// The length goes first, so a text may be empty or hold NUL bytes: "ab" becomes the number 2, then
// two bytes.
void PutText(std::string& out, const std::string& text) {
  const unsigned long long size = text.size();
  PutBytes(out, &size, sizeof size);
  out += text;
}

// Reads from the bytes left, each read checked against their end.
class Reader {
 public:
  Reader(const char* at, size_t size) : at_(at), left_(size) {}
  bool Bytes(void* to, size_t size) {
    if (size > left_) return false;
    std::memcpy(to, at_, size);
    at_ += size;
    left_ -= size;
    return true;
  }
  bool Text(std::string& text) {
    unsigned long long size = 0;
    // Compared before the cast to size_t, so a length too large for size_t is refused, not cut
    // short.
    if (!Bytes(&size, sizeof size) || size > left_) return false;
    text.assign(at_, static_cast<size_t>(size));
    at_ += size;
    left_ -= static_cast<size_t>(size);
    return true;
  }
  bool AtEnd() const { return left_ == 0; }

 private:
  const char* at_;
  size_t left_;
};

}  // namespace

std::string PackJob(const Job& job, const PreviewOptions& previewOptions) {
  std::string out;
  for (const std::string* text : {&job.input, &job.output, &job.png, &job.texturesDir}) {
    PutText(out, *text);
  }
  const unsigned long long roots = job.readRoots.size();
  PutBytes(out, &roots, sizeof roots);
  for (const std::string& root : job.readRoots) PutText(out, root);
  const PlainParts plain{job.importSeconds, job.collision,      job.up,      job.shape,
                         job.quiet,         job.texturesBeside, job.verbose, job.claims,
                         job.reportEntry,   previewOptions};
  PutBytes(out, &plain, sizeof plain);
  return out;
}

bool UnpackJob(const char* bytes, size_t size, Job& job, PreviewOptions& previewOptions) {
  Reader in(bytes, size);
  Job read;
  for (std::string* text : {&read.input, &read.output, &read.png, &read.texturesDir}) {
    if (!in.Text(*text)) return false;
  }
  unsigned long long roots = 0;
  if (!in.Bytes(&roots, sizeof roots)) return false;
  // The count needs no check of its own: each root takes at least its length field, so too high a
  // count fails once the bytes run out.
  for (unsigned long long i = 0; i < roots; ++i) {
    std::string root;
    if (!in.Text(root)) return false;
    read.readRoots.push_back(std::move(root));
  }
  PlainParts plain;
  // Bytes left over also mean failure. Until here only locals were filled, which keeps the
  // caller's objects untouched.
  if (!in.Bytes(&plain, sizeof plain) || !in.AtEnd()) return false;
  read.importSeconds = plain.importSeconds;
  read.collision = plain.collision;
  read.up = plain.up;
  read.shape = plain.shape;
  read.quiet = plain.quiet;
  read.texturesBeside = plain.texturesBeside;
  read.verbose = plain.verbose;
  read.claims = plain.claims;
  read.reportEntry = plain.reportEntry;
  job = std::move(read);
  previewOptions = plain.previewOptions;
  return true;
}

}  // namespace cli
