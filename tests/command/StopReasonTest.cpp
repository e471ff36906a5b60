// Whose fault it is when a signal stops a child, by the phase it marked: the
// time limit and the memory bound are the file's in the whole import, the
// library's crashes and failed checks are the library's only while it runs
// and the command's own otherwise, and every other signal came from outside.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "ChildPhase.h"

namespace {

using cli::Stop;

TEST(StopReason, ByPhaseAndHowTheChildStopped) {
  const std::string timeOut = "the file could not be read within 7 seconds";
  const std::string memory = "out of memory";
  const std::string outside = "stopped by a signal (Sig)";
  const std::string own =
      "ase-export stopped on a fault of its own (Sig); please report it with "
      "this file";
  struct Case {
    cli::Phase phase;
    Stop stop;
    std::string reason;
  };
  const Case cases[] = {
      {cli::kImportLibrary, Stop::kTimeLimit, timeOut},
      {cli::kImportConversion, Stop::kTimeLimit, timeOut},
      {cli::kOwnCode, Stop::kTimeLimit, outside},
      {cli::kImportLibrary, Stop::kOutOfMemory, memory},
      {cli::kImportConversion, Stop::kOutOfMemory, memory},
      {cli::kOwnCode, Stop::kOutOfMemory, outside},
      {cli::kImportLibrary, Stop::kFailedCheck,
       "the import library stopped on a failed check of its own"},
      {cli::kImportLibrary, Stop::kCrash, "the import library crashed on this file"},
      {cli::kImportLibrary, Stop::kOther, outside},
      {cli::kImportConversion, Stop::kFailedCheck, own},
      {cli::kImportConversion, Stop::kCrash, own},
      {cli::kImportConversion, Stop::kOther, outside},
      {cli::kOwnCode, Stop::kFailedCheck, own},
      {cli::kOwnCode, Stop::kCrash, own},
      {cli::kOwnCode, Stop::kOther, outside},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::StopReason(c.phase, c.stop, "Sig", 7), c.reason)
        << "phase " << c.phase << ", stop " << static_cast<int>(c.stop);
  }
}

// Only a crash or a failed check is a fault; the time limit is SIGXCPU. An
// abort() is a failed check only when the child noted one (the C library's
// stop on a corrupted heap notes none: a crash), and a fault or SIGKILL is
// out of memory only when the child noted that its own memory bound refused
// it, never by itself.
TEST(StopReason, EachSignalsKindOfStop) {
  const cli::EndNotes none{0, 0}, check{0, 1}, memory{1, 0}, both{1, 1};
  struct Case {
    int signal;
    cli::EndNotes notes;
    Stop stop;
  };
  const Case cases[] = {
      {SIGXCPU, none, Stop::kTimeLimit},     {SIGXCPU, memory, Stop::kTimeLimit},
      {SIGABRT, check, Stop::kFailedCheck},  {SIGABRT, none, Stop::kCrash},
      {SIGABRT, memory, Stop::kOutOfMemory}, {SIGABRT, both, Stop::kOutOfMemory},
      {SIGSEGV, none, Stop::kCrash},         {SIGSEGV, check, Stop::kCrash},
      {SIGSEGV, memory, Stop::kOutOfMemory}, {SIGBUS, none, Stop::kCrash},
      {SIGFPE, none, Stop::kCrash},          {SIGILL, none, Stop::kCrash},
      {SIGKILL, none, Stop::kOther},         {SIGKILL, check, Stop::kOther},
      {SIGKILL, memory, Stop::kOutOfMemory}, {SIGTERM, memory, Stop::kOther},
      {SIGINT, none, Stop::kOther},          {SIGHUP, both, Stop::kOther},
      {SIGPIPE, none, Stop::kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::StopOf(c.signal, c.notes), c.stop)
        << c.signal << " " << c.notes.outOfMemory << c.notes.checkFailed;
  }
}

// The import's stages mark the library's phase, but for the conversion of
// the scene it read, which is this project's.
TEST(StopReason, ImportStagesMarkTheirPhase) {
  volatile cli::Phase slot = cli::kOwnCode;
  cli::SetPhaseSlot(&slot);
  cli::NoteImportStage("reading");
  EXPECT_EQ(slot, cli::kImportLibrary);
  cli::NoteImportStage("converting");
  EXPECT_EQ(slot, cli::kImportConversion);
  cli::NoteImportStage("processing");
  EXPECT_EQ(slot, cli::kImportLibrary);
  // This project's walk over the unchecked scene, then the library freeing
  // its scene and importer.
  cli::NoteImportStage("pruning");
  EXPECT_EQ(slot, cli::kImportConversion);
  cli::NoteImportStage("releasing");
  EXPECT_EQ(slot, cli::kImportLibrary);
  cli::MarkPhase(cli::kOwnCode);
  EXPECT_EQ(slot, cli::kOwnCode);
  cli::SetPhaseSlot(nullptr);
  cli::MarkPhase(cli::kImportLibrary);
  EXPECT_EQ(slot, cli::kOwnCode);
}

}  // namespace

namespace {

// A child notes its end in its slot: a failed check for good, a refused
// allocation until the import it happened in comes back.
TEST(StopReason, EndNotesGoToTheirSlot) {
  volatile cli::EndNotes slot{0, 0};
  cli::SetEndNotesSlot(&slot);
  cli::NoteOutOfMemory(true);
  EXPECT_EQ(slot.outOfMemory, 1);
  cli::NoteFailedCheck();
  EXPECT_EQ(slot.checkFailed, 1);
  cli::NoteOutOfMemory(false);
  EXPECT_EQ(slot.outOfMemory, 0);
  EXPECT_EQ(slot.checkFailed, 1);
  cli::SetEndNotesSlot(nullptr);
  cli::NoteOutOfMemory(true);
  EXPECT_EQ(slot.outOfMemory, 0);
}

}  // namespace
