#include "StopRemovals.h"

#include <atomic>
#include <cstring>

namespace cli {
namespace {

// The newest file noted, the head of every node there has been, so that
// all stay reachable; a node is whole before it is published. The list to
// remove runs from there to `kept`, the newest when KeepOnStop was called.
std::atomic<const StopRemoval*> first{nullptr};
std::atomic<const StopRemoval*> kept{nullptr};

}  // namespace

void RemoveOnStop(const std::string& path) {
  char* copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  first.store(new StopRemoval{first.load(), copy});
}

void KeepOnStop() { kept.store(first.load()); }

const StopRemoval* FirstStopRemoval() {
  const StopRemoval* head = first.load();
  return head == kept.load() ? nullptr : head;
}

const StopRemoval* LastStopRemoval() { return kept.load(); }

}  // namespace cli
