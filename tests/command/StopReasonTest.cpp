// Whose fault it is when a signal stops a child, by the phase it marked: the
// time limit is the file's in the whole import, the library's crashes and
// failed checks are the library's only while it runs, and everything else is
// the command's own.
#include <gtest/gtest.h>

#include <string>

#include "ChildPhase.h"

namespace {

using cli::Stop;

TEST(StopReason, ByPhaseAndHowTheChildStopped) {
  const std::string timeOut = "the file could not be read within 7 seconds";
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
      {cli::kOwnCode, Stop::kTimeLimit, own},
      {cli::kImportLibrary, Stop::kFailedCheck,
       "the import library stopped on a failed check of its own"},
      {cli::kImportLibrary, Stop::kCrash, "the import library crashed on this file"},
      {cli::kImportLibrary, Stop::kOther, "reading the file was stopped by a signal (Sig)"},
      {cli::kImportConversion, Stop::kFailedCheck, own},
      {cli::kImportConversion, Stop::kCrash, own},
      {cli::kImportConversion, Stop::kOther, own},
      {cli::kOwnCode, Stop::kFailedCheck, own},
      {cli::kOwnCode, Stop::kCrash, own},
      {cli::kOwnCode, Stop::kOther, own},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::StopReason(c.phase, c.stop, "Sig", 7), c.reason)
        << "phase " << c.phase << ", stop " << static_cast<int>(c.stop);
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
  cli::MarkPhase(cli::kOwnCode);
  EXPECT_EQ(slot, cli::kOwnCode);
  cli::SetPhaseSlot(nullptr);
  cli::MarkPhase(cli::kImportLibrary);
  EXPECT_EQ(slot, cli::kOwnCode);
}

}  // namespace
