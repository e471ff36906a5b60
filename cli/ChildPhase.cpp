#include "ChildPhase.h"

#include <cstring>

namespace cli {

namespace {

volatile Phase* phaseSlot = nullptr;

}  // namespace

void SetPhaseSlot(volatile Phase* slot) { phaseSlot = slot; }

void MarkPhase(Phase phase) {
  if (phaseSlot != nullptr) *phaseSlot = phase;
}

void NoteImportStage(const char* stage) {
  MarkPhase(std::strcmp(stage, "converting") == 0 ? kImportConversion : kImportLibrary);
}

std::string StopReason(Phase phase, Stop stop, const std::string& signalName,
                       unsigned long importSeconds) {
  if (phase != kOwnCode && stop == Stop::kTimeLimit) {
    return "the file could not be read within " + std::to_string(importSeconds) + " seconds";
  }
  if (phase == kImportLibrary) {
    switch (stop) {
      case Stop::kFailedCheck:
        return "the import library stopped on a failed check of its own";
      case Stop::kCrash:
        return "the import library crashed on this file";
      case Stop::kTimeLimit:
      case Stop::kOther:
        break;
    }
    return "reading the file was stopped by a signal (" + signalName + ")";
  }
  return "ase-export stopped on a fault of its own (" + signalName +
         "); please report it with this file";
}

}  // namespace cli
