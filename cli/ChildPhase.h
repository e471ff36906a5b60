// Which code a child is running and whether its ASE file is in place,
// marked in a page it shares with its parent, and, when a signal stops the child, whose fault that
// is. The import's bounds hold over the library and this project's conversion of its scene alike,
// so a time-out in either is the file's; a crash is the library's only while the library runs.
#ifndef CLI_CHILD_PHASE_H
#define CLI_CHILD_PHASE_H

#include <string>

namespace cli {

// 0 is this project's own code, so a page of zeros starts there.
enum Phase : int { kOwnCode = 0, kImportLibrary = 1, kImportConversion = 2 };

// Where this process marks its phase: its slot in the shared page, which
// stays valid while the process runs; null marks nowhere.
void SetPhaseSlot(volatile Phase* slot);

// Marks `phase` as running now.
void MarkPhase(Phase phase);

// Where this process marks that its ASE target has taken its place: its
// slot in the shared page, which stays valid while the process runs, 0 until
// then; null marks nowhere.
void SetCommitSlot(volatile int* slot);

// Marks, right after the ASE file replaced its target, that it did: a child
// stopped from then on, before it ends, has still written its file, and the
// stop's count says so.
void MarkTargetCommitted();

// In a child: a stop that comes after HoldStops() waits for ReleaseStops(),
// so that the ASE file's taking its target's place and MarkTargetCommitted()
// are one step to a stop, which never falls between the two.
// (ChildPhasePosix.cpp: the stop signals blocked; ChildPhaseWindows.cpp: a
// lock that the stop's handler takes first.)
void HoldStops();
void ReleaseStops();

// Marks the phase of the import stage `stage` that begins: the library reads,
// processes and releases its scene; pruning it ("pruning") and the
// conversion into a model ("converting") are ours. Called back by the import
// as each stage begins.
void NoteImportStage(const char* stage);

// What a child notes of its own end, in a slot of the page it shares with
// its parent, which reads it once the child has ended.
struct EndNotes {
  // An allocation failed under the import's own memory bound (ImportBounds.h)
  // in the import still running.
  int outOfMemory;
  // abort() or a failed assert was called: a check that stopped the process
  // on purpose, not the C library's own stop on a heap it found corrupted.
  int checkFailed;
};

// Where this process notes its end: its slot in the shared page, valid while
// the process runs; null notes nowhere.
void SetEndNotesSlot(volatile EndNotes* slot);

// Notes that an allocation failed under the import's memory bound
// (`refused`), or, once the import has ended, that none did in one still
// running.
void NoteOutOfMemory(bool refused);

// Notes that a check stopped the process on purpose. Safe in any state of
// the heap: it only stores to the slot.
void NoteFailedCheck();

// How a signal stopped a child.
enum class Stop {
  kTimeLimit,    // the processor time ran out (SIGXCPU)
  kFailedCheck,  // abort() or a failed assert, a check of the code's own
  kCrash,        // a fault the processor caught, or the C library's stop on a corrupted heap
  kOutOfMemory,  // any fault after the child's own memory bound refused an allocation
  kOther,        // any other signal, sent from outside
};

// How `signal` stopped a child that noted `notes` (EndNotes). A SIGKILL is
// never the memory bound's by itself: only the child's own note says it ran
// out. POSIX (ChildPhasePosix.cpp); the Windows runner names a stop from the
// child's exit code.
Stop StopOf(int signal, const EndNotes& notes);

// The reason given for a child that `stop` ended while it ran `phase`. Only
// a crash or a failed check is a fault: the import library's while its code
// runs (reading, processing, releasing its scene), this project's otherwise.
// The time limit and the memory bound are the file's while the import runs
// under them. Any other signal came from outside and is named as such.
// `signalName` names the signal; `importSeconds` is the file's time limit.
std::string StopReason(Phase phase, Stop stop, const std::string& signalName,
                       unsigned long importSeconds);

}  // namespace cli

#endif  // CLI_CHILD_PHASE_H
