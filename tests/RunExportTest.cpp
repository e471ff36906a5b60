// The export run's exits, and what a written or failed target looks like
// (every write point failed in turn: hardening/FaultInjectionTest.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "AseExport.h"
#include "HostWrapper.h"
#include "LineWriter.h"
#include "support/TestSupport.h"

namespace {

using testing_support::DirectoryEntries;
using testing_support::FileExists;
using testing_support::HostCallRecorder;
using testing_support::NewModelWithMeshes;
using testing_support::ReadFileOrEmpty;
using testing_support::ScriptedUi;
using testing_support::TempDir;
using testing_support::WriteFile;

// Runs an export through ase::RunExport, which asks a UI for the target path and reports through
// it, and through ase::ExportModel, which writes to a sink it is handed. Scripted UIs, temporary
// directories and a recorder of host calls stand around them, so each test can compare the return
// value, the messages, the files left on disk and the calls made. The rule behind most tests is
// ownership: RunExport destroys the model when an export completes, and leaves it to the caller
// when it is null, empty, cancelled or failed. ExportModel leaves the model to the caller in each
// outcome tested here.
constexpr char kOldContents[] = "the old target\n";

// A null model is turned away before the dialog: the UI is not asked for a path, shows no message,
// and no host function is called.
TEST(RunExport, NullModelReturnsMinusOneWithoutAnyCall) {
  ScriptedUi ui("/nonexistent/never.ase");
  HostCallRecorder recorder;
  EXPECT_EQ(ase::RunExport(nullptr, ui), -1);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(ui.timesAsked, 0);
  EXPECT_TRUE(ui.messages.empty());
}

// An empty model is not an error: the run returns 0, but warns before asking for a path, and the
// caller still owns the model.
TEST(RunExport, EmptyModelWarnsAndKeepsTheModel) {
  TempDir dir;
  ScriptedUi ui(dir.File("out.ase"));
  msModel* model = NewModelWithMeshes(0);
  // The recorder starts after the model is built, so its calls are those of the export alone.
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

// Cancelling counts as success without a message. The dialog was shown once, and the scripted path
// must stay unused even though it could be written.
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

// Both failures must give the same message, with the path as the user gave it and the system's own
// text for the error. The first case fails because the directory is absent, the second because the
// device takes no bytes.
TEST(RunExport, TargetThatCannotBeWrittenReturnsMinusOneAndTellsTheUser) {
  struct Case {
    const char* what;
    const char* path;  // in the temporary directory, or absolute
    int error;
  };
  const Case cases[] = {
      {"a missing directory", "missing/out.ase", ENOENT},
      {"a full device", "/dev/full", ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // A path starting with a slash is used as it stands; others are placed in this case's own
    // directory.
    const std::string path = c.path[0] == '/' ? c.path : dir.File(c.path);
    if (c.path[0] == '/' && !FileExists(path)) continue;  // no /dev/full here
    ScriptedUi ui(path);
    msModel* model = NewModelWithMeshes(1);
    HostCallRecorder recorder;
    EXPECT_EQ(ase::RunExport(model, ui), -1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The file could not be written!");
    EXPECT_EQ(ui.messages[0].caption, "ASE for Kestrow Exporter");
    EXPECT_EQ(ui.messages[0].style, 0x10u);
    EXPECT_EQ(ui.messages[0].path, path);
    EXPECT_EQ(ui.messages[0].reason, std::strerror(c.error));
    EXPECT_EQ(recorder.Count("msModel_Destroy"), 0);
    // Nothing may remain of the failed run, neither a partial target nor a helper file beside it.
    EXPECT_TRUE(dir.Entries().empty());
    msModel_Destroy(model);
  }
}

// What the target looked like at the moment the model was destroyed, for comparison with the file
// after the run.
struct DestroyWitness {
  std::string path;
  std::string contentsAtDestroy;
  bool targetExisted = false;
};

// Called by the recorder for host calls. The context is the DestroyWitness the test registered, so
// the two must be set together, and the witness must outlive the recorded run.
void LookAtTargetOnDestroy(const std::string& function, void* context) {
  if (function != "msModel_Destroy") return;
  auto* witness = static_cast<DestroyWitness*>(context);
  witness->targetExisted = FileExists(witness->path);
  witness->contentsAtDestroy = ReadFileOrEmpty(witness->path);
}

// The order matters because destroying the model cannot be undone: the new file has to be in place
// first. The target starts with old contents, so a destroy that came too early would be seen with
// those contents instead of the written ones.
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
  // With a start position of 0, rfind can match only at index 0, so this checks how the text
  // begins without searching the rest.
  EXPECT_EQ(written.rfind("*3DSMAX_ASCIIEXPORT\t200\n", 0), 0u);
  const std::string ending = "\t*MATERIAL_REF 0\n}\n";
  // Stops the test here if the text is too short; the unsigned subtraction below would otherwise
  // wrap round.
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
  // The model is handed over without keeping a pointer: a completed export destroys it, and a
  // second destroy here would be wrong.
  ASSERT_EQ(ase::RunExport(NewModelWithMeshes(1), ui), 0);
  const std::string written = ReadFileOrEmpty(path);
  // One leftover x would mean that the new text was laid over the old and its tail kept. This
  // relies on the exported text having no x of its own.
  EXPECT_EQ(written.find('x'), std::string::npos);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(RunExport, SymbolicLinkKeepsPointingAtTheReplacedFile) {
  TempDir dir;
  const std::string real = dir.File("real.ase");
  const std::string link = dir.File("link.ase");
  WriteFile(real, kOldContents);
  // The link text is relative, so it is read from the link's own directory and not from the
  // working directory.
  ASSERT_EQ(symlink("real.ase", link.c_str()), 0);
  ScriptedUi ui(link);
  ASSERT_EQ(ase::RunExport(NewModelWithMeshes(1), ui), 0);
  struct stat status;
  // lstat looks at the link itself; stat would follow it and could not tell a kept link from a
  // file that replaced it.
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(ReadFileOrEmpty(real).rfind("*3DSMAX_ASCIIEXPORT", 0), 0u);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link.ase", "real.ase"}));
}

// Fails every write to the target.
class FailingWrites final : public ase::WriteFaults {
 public:
  // A nonzero result is the error the write point fails with; 0 lets the other points go on
  // normally.
  int Inject(ase::WritePoint point) override { return point == ase::WritePoint::Write ? EIO : 0; }
};

// Each case is run twice on the same links: first with failing writes, where both directories must
// list the same entries as before, then normally, where the file appears at the end of the chain.
// In the chain case, link.ase leads to sub/inner.ase, whose ../new.ase is read from sub and so
// names new.ase in the temporary directory.
TEST(RunExport, DanglingSymbolicLinkGetsItsFileWhereItPointsOnlyOnceWhole) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it holds
    const char* made;                                        // where the file is made
  };
  const Case cases[] = {
      {"one link", {{"link.ase", "new.ase"}}, "new.ase"},
      {"a chain, each read from its own directory",
       {{"link.ase", "sub/inner.ase"}, {"sub/inner.ase", "../new.ase"}},
       "new.ase"},
      {"an absolute link", {{"link.ase", "@/sub/new.ase"}}, "sub/new.ase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    for (const auto& [name, text] : c.links) {
      // A leading @ stands for the temporary directory, whose path is known only at run time:
      // @/sub/new.ase becomes that path followed by /sub/new.ase.
      const std::string target = text[0] == '@' ? dir.path() + text.substr(1) : text;
      ASSERT_EQ(symlink(target.c_str(), dir.File(name).c_str()), 0);
    }
    const std::string link = dir.File("link.ase");
    const std::string made = dir.File(c.made);

    // Taken after the links are made, so the links themselves are not counted as something the
    // export left.
    const std::vector<std::string> before = dir.Entries();
    const std::vector<std::string> beforeInSub = DirectoryEntries(dir.File("sub"));
    FailingWrites faults;
    ScriptedUi failing(link);
    msModel* model = NewModelWithMeshes(1);
    EXPECT_EQ(ase::RunExport(model, failing, &faults), -1);
    EXPECT_EQ(failing.messages.size(), 1u);
    EXPECT_FALSE(FileExists(made)) << "a failed export left a file behind the link";
    EXPECT_EQ(dir.Entries(), before);
    EXPECT_EQ(DirectoryEntries(dir.File("sub")), beforeInSub);

    ScriptedUi ui(link);
    // The failed run left the model alive, so it can be exported again. This run destroys it,
    // which is why no destroy follows.
    ASSERT_EQ(ase::RunExport(model, ui), 0);
    EXPECT_EQ(ReadFileOrEmpty(made).rfind("*3DSMAX_ASCIIEXPORT", 0), 0u);
    struct stat status;
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
  }
}

// A failure must leave nothing that spoils the next run: the same model is exported again to a
// path that works, and no message is shown.
TEST(RunExport, EachRunIsIndependentOfTheOneBefore) {
  TempDir dir;
  ScriptedUi failing(dir.File("missing/out.ase"));
  msModel* model = NewModelWithMeshes(1);
  ASSERT_EQ(ase::RunExport(model, failing), -1);
  ScriptedUi working(dir.File("out.ase"));
  EXPECT_EQ(ase::RunExport(model, working), 0);
  EXPECT_TRUE(working.messages.empty());
}

// --- The core entry point under RunExport ----------------------------------

// Takes bytes until `limit` of them, then refuses.
class LimitedSink final : public ase::OutputSink {
 public:
  explicit LimitedSink(size_t limit) : limit_(limit) {}
  bool Write(const char* data, size_t size) override {
    // A write that would pass the limit is refused whole, so text never holds part of one. With a
    // limit of 0 the first write of any byte fails.
    if (text.size() + size > limit_) return false;
    text.append(data, size);
    return true;
  }
  std::string text;

 private:
  size_t limit_;
};

// Each row pairs a model and a sink limit with the outcome they must give. The 3000 meshes produce
// more text than one LineWriter buffer, so that sink fails partway through the export and not at
// its start.
TEST(ExportModel, SaysWhatHappenedAndNeverDestroysTheModel) {
  struct Case {
    const char* what;
    int meshes;  // -1: a null model
    size_t sinkLimit;
    ase::ExportOutcome outcome;
  };
  const Case cases[] = {
      {"null model", -1, SIZE_MAX, ase::ExportOutcome::kNoModel},
      {"no meshes", 0, SIZE_MAX, ase::ExportOutcome::kNoMeshes},
      {"written", 2, SIZE_MAX, ase::ExportOutcome::kWritten},
      {"sink refuses at once", 2, 0, ase::ExportOutcome::kWriteFailed},
      {"sink refuses after a buffer", 3000, ase::LineWriter::kBufferSize,
       ase::ExportOutcome::kWriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    msModel* model = c.meshes >= 0 ? NewModelWithMeshes(c.meshes) : nullptr;
    LimitedSink sink(c.sinkLimit);
    HostCallRecorder recorder;
    const ase::ExportReport report = ase::ExportModel(model, sink);
    EXPECT_EQ(report.outcome, c.outcome);
    EXPECT_EQ(report.changedTexts, 0);
    EXPECT_EQ(recorder.Count("msModel_Destroy"), 0);
    switch (c.outcome) {
      case ase::ExportOutcome::kNoModel:
        EXPECT_TRUE(recorder.calls.empty());
        EXPECT_EQ(sink.text, "");
        break;
      case ase::ExportOutcome::kNoMeshes:
        // The mesh count is the one thing asked of the host before an empty model is given up.
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"msModel_GetMeshCount"});
        EXPECT_EQ(sink.text, "");
        break;
      case ase::ExportOutcome::kWritten:
        EXPECT_EQ(sink.text.rfind("*3DSMAX_ASCIIEXPORT\t200\n", 0), 0u);
        break;
      case ase::ExportOutcome::kWriteFailed:
        // How much arrived before the refusal is left open; only the limit is certain.
        EXPECT_LE(sink.text.size(), c.sinkLimit);
        break;
    }
    if (model != nullptr) msModel_Destroy(model);
  }
}

// The count is of texts, not of replaced bytes: two quotes in the comment and two braces in the
// file name are four bytes, but count as 2.
TEST(ExportModel, CountsTheTextsTheTextRuleChanged) {
  msModel* model = NewModelWithMeshes(1);
  model->comment = "a \"quoted\" comment";
  model->fileName = "tank{1}.model";
  LimitedSink sink(SIZE_MAX);
  const ase::ExportReport report = ase::ExportModel(model, sink);
  EXPECT_EQ(report.outcome, ase::ExportOutcome::kWritten);
  EXPECT_EQ(report.changedTexts, 2);
  EXPECT_NE(sink.text.find("*COMMENT \"a 'quoted' comment\"\n"), std::string::npos);
  EXPECT_NE(sink.text.find("\t*SCENE_FILENAME tank(1).model\n"), std::string::npos);
  // A file that did not reach the sink holds no texts to tell of.
  LimitedSink refusing(0);
  const ase::ExportReport failed = ase::ExportModel(model, refusing);
  EXPECT_EQ(failed.outcome, ase::ExportOutcome::kWriteFailed);
  EXPECT_EQ(failed.changedTexts, 0);
  msModel_Destroy(model);
}

// A reader that takes `\"` for an escaped quote would run a name ending in
// a backslash on into the next line's text; such names end in '/' instead.
TEST(ExportModel, WritesTheBackslashesThatEndAMaterialOrTextureAsSlashes) {
  msModel* model = NewModelWithMeshes(1);
  msMaterial first;
  first.name = "Mat\\";
  first.diffuseTexture = "textures\\dir\\";
  msMaterial second;
  second.name = "Next";
  second.diffuseTexture = "textures\\stone.png";
  model->materials = {first, second};
  LimitedSink sink(SIZE_MAX);
  const ase::ExportReport report = ase::ExportModel(model, sink);
  EXPECT_EQ(report.outcome, ase::ExportOutcome::kWritten);
  // Only the first material's two texts count. The backslash in textures\stone.png is not at the
  // end, so that text stays unchanged.
  EXPECT_EQ(report.changedTexts, 2);
  for (const char* line :
       {"\t\t\t*MATERIAL_NAME \"Mat/\"\n", "\t\t\t\t*BITMAP \"textures\\dir/\"\n",
        "\t\t\t*MATERIAL_NAME \"Next\"\n", "\t\t\t\t*BITMAP \"textures\\stone.png\"\n"}) {
    EXPECT_NE(sink.text.find(line), std::string::npos) << line;
  }
  msModel_Destroy(model);
}

TEST(ExportModel, WritesTheBytesAndMakesTheHostCallsOfRunExport) {
  TempDir dir;
  ScriptedUi ui(dir.File("out.ase"));
  std::vector<std::string> runCalls;
  {
    // The inner scope ends this recorder before the second one starts, so each list holds one run.
    HostCallRecorder recorder;
    ASSERT_EQ(ase::RunExport(NewModelWithMeshes(3), ui), 0);
    runCalls = recorder.calls;
  }
  msModel* model = NewModelWithMeshes(3);
  LimitedSink sink(SIZE_MAX);
  HostCallRecorder recorder;
  ASSERT_EQ(ase::ExportModel(model, sink).outcome, ase::ExportOutcome::kWritten);
  EXPECT_EQ(sink.text, ReadFileOrEmpty(dir.File("out.ase")));
  // RunExport ends in msModel_Destroy; the entry point leaves the model.
  ASSERT_FALSE(runCalls.empty());
  EXPECT_EQ(runCalls.back(), "msModel_Destroy");
  // With the closing destroy taken off, both lists must agree call for call and in order. The
  // first recorder was already running while its model was built, so this also needs the building
  // to make no recorded calls.
  runCalls.pop_back();
  EXPECT_EQ(recorder.calls, runCalls);
  msModel_Destroy(model);
}

}  // namespace
