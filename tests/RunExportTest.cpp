// The export run's exits, and what a failed write leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "AseExport.h"
#include "support/HostWrapper.h"
#include "support/TestSupport.h"

namespace {

using testing_support::FileExists;
using testing_support::HostCallRecorder;
using testing_support::NewModelWithMeshes;
using testing_support::ReadFileOrEmpty;
using testing_support::ScriptedUi;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr char kOldContents[] = "the old target\n";

TEST(RunExport, NullModelReturnsMinusOneWithoutAnyCall) {
  ScriptedUi ui("/nonexistent/never.ase");
  HostCallRecorder recorder;
  EXPECT_EQ(ase::RunExport(nullptr, ui), -1);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(ui.timesAsked, 0);
  EXPECT_TRUE(ui.messages.empty());
}

TEST(RunExport, EmptyModelWarnsAndKeepsTheModel) {
  TempDir dir;
  ScriptedUi ui(dir.File("out.ase"));
  msModel* model = NewModelWithMeshes(0);
  HostCallRecorder recorder;
  EXPECT_EQ(ase::RunExport(model, ui), 0);
  EXPECT_EQ(ui.timesAsked, 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The model is empty!  Nothing exported!");
  EXPECT_EQ(ui.messages[0].caption, "ASE for Kestrow Exporter");
  EXPECT_EQ(ui.messages[0].style, 0x30u);
  EXPECT_FALSE(ui.messages[0].hasPath);
  EXPECT_EQ(recorder.Count("msModel_Destroy"), 0);
  EXPECT_TRUE(dir.Entries().empty());
  msModel_Destroy(model);
}

TEST(RunExport, CancelledDialogWritesNothing) {
  TempDir dir;
  ScriptedUi ui(dir.File("out.ase"), /*cancel=*/true);
  msModel* model = NewModelWithMeshes(1);
  HostCallRecorder recorder;
  EXPECT_EQ(ase::RunExport(model, ui), 0);
  EXPECT_EQ(ui.timesAsked, 1);
  EXPECT_EQ(ui.pathOnEntry, "");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(recorder.Count("msModel_Destroy"), 0);
  EXPECT_TRUE(dir.Entries().empty());
  msModel_Destroy(model);
}

TEST(RunExport, UnopenablePathReturnsMinusOneAndTellsTheUser) {
  TempDir dir;
  const std::string path = dir.File("missing/out.ase");
  ScriptedUi ui(path);
  msModel* model = NewModelWithMeshes(1);
  HostCallRecorder recorder;
  EXPECT_EQ(ase::RunExport(model, ui), -1);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The file could not be written!");
  EXPECT_EQ(ui.messages[0].caption, "ASE for Kestrow Exporter");
  EXPECT_EQ(ui.messages[0].style, 0x10u);
  EXPECT_EQ(ui.messages[0].path, path);
  EXPECT_EQ(ui.messages[0].reason, std::strerror(ENOENT));
  EXPECT_EQ(recorder.Count("msModel_Destroy"), 0);
  EXPECT_TRUE(dir.Entries().empty());
  msModel_Destroy(model);
}

struct DestroyWitness {
  std::string path;
  std::string contentsAtDestroy;
  bool targetExisted = false;
};

void LookAtTargetOnDestroy(const std::string& function, void* context) {
  if (function != "msModel_Destroy") return;
  auto* witness = static_cast<DestroyWitness*>(context);
  witness->targetExisted = FileExists(witness->path);
  witness->contentsAtDestroy = ReadFileOrEmpty(witness->path);
}

TEST(RunExport, CompletedExportDestroysTheModelOnceAfterTheFileIsInPlace) {
  TempDir dir;
  DestroyWitness witness;
  witness.path = dir.File("out.ase");
  WriteFile(witness.path, kOldContents);
  ScriptedUi ui(witness.path);
  msModel* model = NewModelWithMeshes(2);
  HostCallRecorder recorder;
  recorder.onCall = LookAtTargetOnDestroy;
  recorder.context = &witness;

  EXPECT_EQ(ase::RunExport(model, ui), 0);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(recorder.Count("msModel_Destroy"), 1);
  EXPECT_EQ(recorder.calls.back(), "msModel_Destroy");
  const std::string written = ReadFileOrEmpty(witness.path);
  EXPECT_TRUE(witness.targetExisted);
  EXPECT_EQ(witness.contentsAtDestroy, written);
  EXPECT_EQ(written.rfind("*3DSMAX_ASCIIEXPORT\t200\n", 0), 0u);
  const std::string ending = "\t*MATERIAL_REF 0\n}\n";
  ASSERT_GT(written.size(), ending.size());
  EXPECT_EQ(written.substr(written.size() - ending.size()), ending);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.ase"});
}

TEST(RunExport, ExistingTargetIsReplacedWholeAndKeepsItsMode) {
  TempDir dir;
  const std::string path = dir.File("out.ase");
  WriteFile(path, std::string(100000, 'x'));  // longer than the new file
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ScriptedUi ui(path);
  ASSERT_EQ(ase::RunExport(NewModelWithMeshes(1), ui), 0);
  const std::string written = ReadFileOrEmpty(path);
  EXPECT_EQ(written.find('x'), std::string::npos);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(RunExport, NewFileGetsTheUsualMode) {
  TempDir dir;
  const std::string path = dir.File("new.ase");
  const mode_t old = umask(022);
  ScriptedUi ui(path);
  const int result = ase::RunExport(NewModelWithMeshes(1), ui);
  umask(old);
  ASSERT_EQ(result, 0);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST(RunExport, SymbolicLinkKeepsPointingAtTheReplacedFile) {
  TempDir dir;
  const std::string real = dir.File("real.ase");
  const std::string link = dir.File("link.ase");
  WriteFile(real, kOldContents);
  ASSERT_EQ(symlink("real.ase", link.c_str()), 0);
  ScriptedUi ui(link);
  ASSERT_EQ(ase::RunExport(NewModelWithMeshes(1), ui), 0);
  struct stat status;
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(ReadFileOrEmpty(real).rfind("*3DSMAX_ASCIIEXPORT", 0), 0u);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link.ase", "real.ase"}));
}

TEST(RunExport, TargetThatIsADirectoryFails) {
  TempDir dir;
  ScriptedUi ui(dir.path());
  msModel* model = NewModelWithMeshes(1);
  EXPECT_EQ(ase::RunExport(model, ui), -1);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].reason, std::strerror(EISDIR));
  EXPECT_TRUE(dir.Entries().empty());
  msModel_Destroy(model);
}

TEST(RunExport, FullDeviceIsAFailedWriteNotASuccess) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ScriptedUi ui("/dev/full");
  msModel* model = NewModelWithMeshes(1);
  HostCallRecorder recorder;
  EXPECT_EQ(ase::RunExport(model, ui), -1);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The file could not be written!");
  EXPECT_EQ(ui.messages[0].path, "/dev/full");
  EXPECT_EQ(ui.messages[0].reason, std::strerror(ENOSPC));
  EXPECT_EQ(recorder.Count("msModel_Destroy"), 0);
  msModel_Destroy(model);
}

// Fails the chosen point (the Nth time it is reached) with an error number.
class FailAt final : public ase::WriteFaults {
 public:
  FailAt(ase::WritePoint point, int nth, int error) : point_(point), nth_(nth), error_(error) {}
  int Inject(ase::WritePoint point) override {
    if (point != point_) return 0;
    return ++seen_ == nth_ ? error_ : 0;
  }

 private:
  ase::WritePoint point_;
  int nth_;
  int error_;
  int seen_ = 0;
};

TEST(RunExport, FailureAtAnyPointLeavesTheOldTargetAndNoTemporaryFile) {
  struct Case {
    const char* name;
    ase::WritePoint point;
    int nth;
    int error;
  };
  const Case cases[] = {
      {"open", ase::WritePoint::Open, 1, EACCES},
      {"first write", ase::WritePoint::Write, 1, ENOSPC},
      {"second write", ase::WritePoint::Write, 2, EIO},
      {"close", ase::WritePoint::Close, 1, EDQUOT},
      {"replace", ase::WritePoint::Replace, 1, EXDEV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("out.ase");
    WriteFile(path, kOldContents);
    ScriptedUi ui(path);
    // Large enough for several buffer flushes.
    msModel* model = NewModelWithMeshes(3000);
    FailAt faults(c.point, c.nth, c.error);
    HostCallRecorder recorder;
    EXPECT_EQ(ase::RunExport(model, ui, &faults), -1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The file could not be written!");
    EXPECT_EQ(ui.messages[0].reason, std::strerror(c.error));
    EXPECT_EQ(ReadFileOrEmpty(path), kOldContents);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.ase"});
    EXPECT_EQ(recorder.Count("msModel_Destroy"), 0);
    msModel_Destroy(model);
  }
}

TEST(RunExport, EachRunIsIndependentOfTheOneBefore) {
  TempDir dir;
  ScriptedUi failing(dir.File("missing/out.ase"));
  msModel* model = NewModelWithMeshes(1);
  ASSERT_EQ(ase::RunExport(model, failing), -1);
  ScriptedUi working(dir.File("out.ase"));
  EXPECT_EQ(ase::RunExport(model, working), 0);
  EXPECT_TRUE(working.messages.empty());
}

}  // namespace
