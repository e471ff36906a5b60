#include "StopRemovals.h"

#include <atomic>
#include <cstring>

namespace cli {
namespace {

// The head of the list; a node is whole before it is published.
std::atomic<const StopRemoval*> first{nullptr};

}  // namespace

void RemoveOnStop(const std::string& path) {
  char* copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  first.store(new StopRemoval{first.load(), copy});
}

void KeepOnStop() { first.store(nullptr); }

const StopRemoval* FirstStopRemoval() { return first.load(); }

}  // namespace cli
