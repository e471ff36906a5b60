// The output failing at every write point of an export in turn, a target
// directory that disappears, a target that is a directory, and directories
// and files without write permission: each time -1, the message, the old
// target byte-identical and no file left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AseExport.h"
#include "AseStructure.h"
#include "HostWrapper.h"
#include "LineWriter.h"
#include "Privileges.h"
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

// Stands in for an earlier export. The tests compare it byte for byte afterwards, so truncating or
// partly rewriting the target shows up.
const char kOldTarget[] = "the target as it was before the export\n";

// Records every write point reached, in order, and fails the one numbered
// `failAt` (counting from 0; -1 fails none) with `error`.
class PointScript final : public ase::WriteFaults {
 public:
  // The defaults make a script that only records: Inject's index starts at 0 and so cannot equal
  // -1.
  explicit PointScript(int failAt = -1, int error = 0) : failAt_(failAt), error_(error) {}
  // The point is recorded before the comparison, so size() - 1 is its own index: the first call
  // compares 0 with failAt_. Returning 0 injects nothing; any other value is the errno the export
  // should report.
  int Inject(ase::WritePoint point) override {
    reached.push_back(point);
    return static_cast<int>(reached.size()) - 1 == failAt_ ? error_ : 0;
  }
  std::vector<ase::WritePoint> reached;

 private:
  int failAt_;
  int error_;
};

const char* PointName(ase::WritePoint point) {
  switch (point) {
    case ase::WritePoint::Open:
      return "open";
    case ase::WritePoint::Write:
      return "write";
    case ase::WritePoint::Sync:
      return "sync";
    case ase::WritePoint::Close:
      return "close";
    case ase::WritePoint::Replace:
      return "replace";
  }
  return "?";
}

// A model whose file takes several of the line writer's buffers.
msModel* ModelOfSeveralBuffers() {
  // One mesh for every 400 bytes of four buffers, so the count grows with kBufferSize. The first
  // test relies on it for at least three Write points.
  return NewModelWithMeshes(static_cast<int>(4 * ase::LineWriter::kBufferSize / 400));
}

// The ASSERT leaves just this helper, not the calling test; it is there so that messages[0] is not
// read from an empty list.
void ExpectWriteFailureShown(const ScriptedUi& ui, const std::string& path, int error) {
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The file could not be written!");
  EXPECT_EQ(ui.messages[0].caption, "ASE for Kestrow Exporter");
  EXPECT_EQ(ui.messages[0].style, 0x10u);  // MB_OK | MB_ICONERROR
  EXPECT_EQ(ui.messages[0].path, path);
  EXPECT_EQ(ui.messages[0].reason, std::strerror(error));
}

// A clean run lists the write points, then each of them is made to fail in a run of its own, once
// over an existing target and once without one. The model must be built the same way in both
// parts, or the indices would not match.
TEST(FaultInjection, EveryWritePointOfAnExportInTurn) {
  // The points of one export, and the file it writes when nothing fails.
  std::vector<ase::WritePoint> points;
  {
    TempDir dir;
    ScriptedUi ui(dir.File("out.ase"));
    PointScript script;
    // The model is not destroyed here: RunExport takes it over when it returns 0. After -1 it
    // still belongs to the caller, as the loop below shows.
    ASSERT_EQ(ase::RunExport(ModelOfSeveralBuffers(), ui, &script), 0);
    points = script.reached;
    EXPECT_EQ(hardening::CheckAseStructure(ReadFileOrEmpty(dir.File("out.ase"))), "");
  }
  // Also keeps the unsigned size() - 3 below from wrapping round.
  ASSERT_GE(points.size(), 7u);  // open, at least three writes, sync, close, replace
  EXPECT_EQ(points.front(), ase::WritePoint::Open);
  EXPECT_EQ(points[points.size() - 3], ase::WritePoint::Sync);
  EXPECT_EQ(points[points.size() - 2], ase::WritePoint::Close);
  EXPECT_EQ(points.back(), ase::WritePoint::Replace);

  const int errors[] = {ENOSPC, EIO, EDQUOT, EFBIG, EACCES};
  int injected = 0;
  for (size_t n = 0; n < points.size(); ++n) {
    for (const bool targetExists : {true, false}) {
      // The errors go round by point number: point 0 gets ENOSPC, point 4 EACCES and point 5
      // ENOSPC again.
      const int error = errors[n % (sizeof errors / sizeof errors[0])];
      SCOPED_TRACE(std::string("point ") + std::to_string(n) + " (" + PointName(points[n]) +
                   "), target " + (targetExists ? "exists" : "is new"));
      TempDir dir;
      const std::string path = dir.File("out.ase");
      if (targetExists) WriteFile(path, kOldTarget);
      ScriptedUi ui(path);
      msModel* model = ModelOfSeveralBuffers();
      PointScript script(static_cast<int>(n), error);
      // Must live across the export and be read before the test's own msModel_Destroy, which would
      // otherwise be counted as the export's.
      HostCallRecorder recorder;
      EXPECT_EQ(ase::RunExport(model, ui, &script), -1);
      ExpectWriteFailureShown(ui, path, error);
      // Nothing after a failure is tried again.
      EXPECT_EQ(script.reached.size(), n + 1);
      if (targetExists) {
        EXPECT_EQ(ReadFileOrEmpty(path), kOldTarget);
        // The sole entry being the target shows that no temporary file stayed behind.
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.ase"});
      } else {
        EXPECT_TRUE(dir.Entries().empty());
      }
      EXPECT_EQ(recorder.Count("msModel_Destroy"), 0);
      msModel_Destroy(model);
      ++injected;
    }
  }
  RecordProperty("write_points", static_cast<int>(points.size()));
  RecordProperty("failures_injected", injected);
  std::printf("%zu write points, %d failures injected\n", points.size(), injected);
}

// Does `action` when the export reaches the point numbered `at`.
class ActAt final : public ase::WriteFaults {
 public:
  // The action is a plain function pointer, so what it needs to know travels in `argument`.
  ActAt(int at, void (*action)(const std::string&), std::string argument)
      : at_(at), action_(action), argument_(std::move(argument)) {}
  int Inject(ase::WritePoint) override {
    // The count goes up after the comparison, so the action runs at one point alone. The 0
    // returned below means that the failure has to come from the file system itself.
    if (seen_++ == at_) action_(argument_);
    return 0;
  }

 private:
  int at_;
  void (*action_)(const std::string&);
  std::string argument_;
  int seen_ = 0;
};

// Runs in the middle of an export, from ActAt::Inject. It returns void because ASSERT_EQ needs
// that, and a failed assertion ends this function but not the export.
void RemoveTree(const std::string& path) {
  const std::string command = "rm -rf '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// The directory's path is valid again afterwards, but whatever the export had put into the old
// directory is gone with it.
void ReplaceByEmptyDirectory(const std::string& path) {
  RemoveTree(path);
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
}

TEST(FaultInjection, TargetDirectoryThatDisappears) {
  struct Case {
    const char* what;
    int at;  // the write point at which the directory goes
    void (*action)(const std::string&);
  };
  // A negative `at` counts from the end: with 5 points, -1 is point 4, the replace, and -2 is
  // point 3, the close. Point 1 is the first one after the open.
  const Case cases[] = {
      {"removed after the open", 1, RemoveTree},
      {"removed before the close", -2, RemoveTree},
      {"replaced by an empty one before the replace", -1, ReplaceByEmptyDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string sub = dir.File("sub");
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    const std::string path = sub + "/out.ase";
    WriteFile(path, kOldTarget);
    // Count the points first, to place the negative ones from the end.
    int points;
    {
      TempDir probe;
      ScriptedUi probeUi(probe.File("out.ase"));
      PointScript script;
      ASSERT_EQ(ase::RunExport(NewModelWithMeshes(1), probeUi, &script), 0);
      points = static_cast<int>(script.reached.size());
    }
    ActAt faults(c.at >= 0 ? c.at : points + c.at, c.action, sub);
    ScriptedUi ui(path);
    msModel* model = NewModelWithMeshes(1);
    HostCallRecorder recorder;
    EXPECT_EQ(ase::RunExport(model, ui, &faults), -1);
    ExpectWriteFailureShown(ui, path, ENOENT);
    EXPECT_EQ(recorder.Count("msModel_Destroy"), 0);
    // Nothing was put in the directory's place, nor anywhere else.
    EXPECT_EQ(dir.Entries(),
              FileExists(sub) ? std::vector<std::string>{"sub"} : std::vector<std::string>{});
    // Just the case that makes a new directory gets here. The old target went with the tree, so
    // even out.ase must be missing.
    if (FileExists(sub)) {
      EXPECT_TRUE(DirectoryEntries(sub).empty());
    }
    msModel_Destroy(model);
  }
}

// The error is EISDIR with and without a trailing slash, and the path is shown as it was given.
// The file inside proves that the directory was neither emptied nor replaced.
TEST(FaultInjection, TargetThatIsADirectory) {
  TempDir dir;
  const std::string target = dir.File("out.ase");
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  WriteFile(target + "/inside", kOldTarget);
  for (const std::string& path : {target, target + "/"}) {
    SCOPED_TRACE(path);
    ScriptedUi ui(path);
    msModel* model = NewModelWithMeshes(1);
    EXPECT_EQ(ase::RunExport(model, ui), -1);
    ExpectWriteFailureShown(ui, path, EISDIR);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.ase"});
    EXPECT_EQ(ReadFileOrEmpty(target + "/inside"), kOldTarget);
    msModel_Destroy(model);
  }
}

// What an export as an unprivileged user gave: result, then the reason shown.
std::string ExportReport(const std::string& path) {
  // This may run in a forked child, where a failed gtest expectation would not reach the parent.
  // So the outcome is returned as text and judged by the caller.
  ScriptedUi ui(path);
  msModel* model = NewModelWithMeshes(1);
  const int result = ase::RunExport(model, ui);
  std::string report = std::to_string(result);
  if (result != 0) msModel_Destroy(model);
  // A refused export gives "-1|The file could not be written!|" and the reason; a silent success
  // gives "0".
  for (const auto& message : ui.messages) report += "|" + message.text + "|" + message.reason;
  return report;
}

TEST(FaultInjection, NoWritePermission) {
  struct Case {
    const char* what;
    mode_t directoryMode;
    bool targetExists;
    mode_t targetMode;
  };
  // Replacing a file needs write permission on its directory, not on the file, so the third case
  // passes only if the export respects the target's own mode. In the second case the target could
  // be written in place, yet the export must still refuse.
  const Case cases[] = {
      {"read-only directory, new target", 0555, false, 0},
      {"read-only directory, writable target", 0555, true, 0666},
      {"writable directory, read-only target", 0777, true, 0444},
  };
  const std::string denied =
      std::string("-1|The file could not be written!|") + std::strerror(EACCES);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Without this the other user might be stopped at the outer directory, and EACCES would come
    // from the wrong place.
    hardening::OpenToEveryone(dir.path());
    const std::string sub = dir.File("sub");
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    const std::string path = sub + "/out.ase";
    if (c.targetExists) {
      WriteFile(path, kOldTarget);
      ASSERT_EQ(chmod(path.c_str(), c.targetMode), 0);
    }
    // Comes after the target is written, since a user other than root could not create it in a
    // 0555 directory.
    ASSERT_EQ(chmod(sub.c_str(), c.directoryMode), 0);
    std::string skipReason;
    const std::string report =
        hardening::RunUnprivileged([&](std::string& out) { out = ExportReport(path); }, skipReason);
    // Restored before the skip below can leave the test, so that the temporary directory can be
    // cleared by a user whom modes do stop.
    chmod(sub.c_str(), 0755);
    if (!skipReason.empty()) GTEST_SKIP() << skipReason;
    EXPECT_EQ(report, denied);
    if (c.targetExists) {
      EXPECT_EQ(ReadFileOrEmpty(path), kOldTarget);
    }
    // No temporary file left beside the target.
    EXPECT_EQ(DirectoryEntries(sub),
              c.targetExists ? std::vector<std::string>{"out.ase"} : std::vector<std::string>{});
  }
}

}  // namespace
