// The mappings between the Windows command and its children: the one all
// children share (their phases and commits) and the one each is handed its
// job in.
#include <cstring>
#include <string>

#include "JobTransfer.h"
#include "WindowsRunner.h"

namespace cli {

// One block holds the phases of all jobs first, then one int per job for the commits.
size_t SharedBytes(size_t jobs) { return jobs * (sizeof(Phase) + sizeof(int)); }

// `jobs` must be the count the mapping was sized with: with 3 jobs the ints start after 3 phases,
// and another count would point into the wrong slots.
volatile int* CommitSlots(void* view, size_t jobs) {
  return reinterpret_cast<volatile int*>(static_cast<char*>(view) + jobs * sizeof(Phase));
}

// Stores the length and then the bytes, because a view is rounded up to whole pages and doesn't
// show where the data ends. The caller owns the returned handle; null means failure.
HANDLE MappingOf(const std::string& bytes) {
  const unsigned long long total = sizeof(unsigned long long) + bytes.size();
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                      static_cast<DWORD>(total >> 32),
                                      static_cast<DWORD>(total & 0xFFFFFFFFu), nullptr);
  char* view = mapping != nullptr
                   ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0))
                   : nullptr;
  if (view == nullptr) {
    if (mapping != nullptr) CloseHandle(mapping);
    return nullptr;
  }
  const unsigned long long size = bytes.size();
  std::memcpy(view, &size, sizeof size);
  std::memcpy(view + sizeof size, bytes.data(), bytes.size());
  // The contents outlive this view for as long as the handle is open.
  UnmapViewOfFile(view);
  return mapping;
}

// The handle stays open for the caller to close, whether or not the job could be read.
bool UnpackMapping(HANDLE mapping, Job& job, PreviewOptions& previewOptions) {
  bool unpacked = false;
  const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  if (view != nullptr) {
    unsigned long long size = 0;
    std::memcpy(&size, view, sizeof size);
    unpacked = UnpackJob(view + sizeof size, static_cast<size_t>(size), job, previewOptions);
    UnmapViewOfFile(view);
  }
  return unpacked;
}

}  // namespace cli
