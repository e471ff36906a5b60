/*
 * Records how far a child has come, and what went wrong in it, through three slot pointers, and
 * words the reason for its stop. Until a slot is set, marks meant for it are dropped, so the
 * marking calls need no check by their callers. Import stages reach the phase slot through
 * NoteImportStage and MarkPhase; StopReason uses no slot and works only from the phase and stop it
 * is handed.
 */
#include "ChildPhase.h"

#include <cstring>

namespace cli {

namespace {

// The data pointed to is volatile, not the pointer: each store must really be made, though nothing
// here reads it back.
volatile Phase* phaseSlot = nullptr;
volatile EndNotes* endNotesSlot = nullptr;
volatile int* commitSlot = nullptr;

}  // namespace

void SetPhaseSlot(volatile Phase* slot) { phaseSlot = slot; }

void SetEndNotesSlot(volatile EndNotes* slot) { endNotesSlot = slot; }

void NoteOutOfMemory(bool refused) {
  if (endNotesSlot != nullptr) endNotesSlot->outOfMemory = refused ? 1 : 0;
}

void NoteFailedCheck() {
  if (endNotesSlot != nullptr) endNotesSlot->checkFailed = 1;
}

void MarkPhase(Phase phase) {
  if (phaseSlot != nullptr) *phaseSlot = phase;
}

void SetCommitSlot(volatile int* slot) { commitSlot = slot; }

void MarkTargetCommitted() {
  if (commitSlot != nullptr) *commitSlot = 1;
}

void NoteImportStage(const char* stage) {
  // The library reads, processes and releases its scene; pruning the scene
  // it read and converting it into a model are this project's.
  const bool own = std::strcmp(stage, "converting") == 0 || std::strcmp(stage, "pruning") == 0;
  // Any stage name but those two counts as the library's, an unknown one included.
  MarkPhase(own ? kImportConversion : kImportLibrary);
}

std::string StopReason(Phase phase, Stop stop, const std::string& signalName,
                       unsigned long importSeconds) {
  // Conversion counts as importing for the time and memory bounds, but not as the library for a
  // crash below. A time limit or memory stop in kOwnCode leaves the switch and gets the signal's
  // wording.
  const bool importing = phase != kOwnCode;
  switch (stop) {
    case Stop::kTimeLimit:
      if (importing) {
        return "the file could not be read within " + std::to_string(importSeconds) + " seconds";
      }
      break;
    case Stop::kOutOfMemory:
      if (importing) return "out of memory";
      break;
    case Stop::kFailedCheck:
    case Stop::kCrash:
      if (phase == kImportLibrary) {
        return stop == Stop::kCrash ? "the import library crashed on this file"
                                    : "the import library stopped on a failed check of its own";
      }
      return "ase-export stopped on a fault of its own (" + signalName +
             "); please report it with this file";
    case Stop::kOther:
      break;
  }
  // Sent from outside: no fault of the file's or of either code.
  return "stopped by a signal (" + signalName + ")";
}

}  // namespace cli
