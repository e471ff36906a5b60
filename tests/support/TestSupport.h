// Helpers shared by the tests: a scripted UI, exports into memory (from the
// harness, which the fuzzers share), temporary directories, files and
// programs run.
#ifndef TESTS_TEST_SUPPORT_H
#define TESTS_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "AseExport.h"
#include "MemModel.h"
#include "MemoryExport.h"  // ExportToText

namespace testing_support {

// What the ase-export under test was built to do beyond model descriptions
// (ASE_WITH_IMPORT, ASE_WITH_PREVIEW), for the tests that run it.
#ifdef ASE_COMMAND_READS_3D_FILES
constexpr bool kCommandReads3DFiles = true;
#else
constexpr bool kCommandReads3DFiles = false;
#endif
#ifdef ASE_COMMAND_DRAWS_PREVIEWS
constexpr bool kCommandDrawsPreviews = true;
#else
constexpr bool kCommandDrawsPreviews = false;
#endif

// Answers the save dialog from a script and records what it was asked.
class ScriptedUi final : public ase::ExportUi {
 public:
  explicit ScriptedUi(std::string answer = std::string(), bool cancel = false)
      : answer_(std::move(answer)), cancel_(cancel) {}

  bool AskTargetPath(char* path, int capacity) override;
  void ShowMessage(const ase::UiMessage& message) override;
  void NoteChangedTexts(int count) override { changedTexts.push_back(count); }

  int timesAsked = 0;
  std::vector<int> changedTexts;  // each count the run reported
  std::string pathOnEntry;        // what the buffer held when the dialog was asked
  struct Shown {
    std::string text, caption, path, reason;
    unsigned style;
    bool hasPath;
  };
  std::vector<Shown> messages;

 private:
  std::string answer_;
  bool cancel_;
};

// A fresh directory under the system's temporary directory ($TMPDIR, else
// /tmp), named "ase-test-PID-XXXXXX" for the process that made it, removed
// with everything in it when the object goes: when its test fails too, since
// a failed assertion returns from the test. A test program killed by a
// signal leaves its directories to the next one, whose first TempDir
// removes those of every process that no longer runs.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the directory, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

// Removes the temporary directories (TempDir) of processes that no longer
// run; returns their paths. Directories of running processes stay.
std::vector<std::string> RemoveTempDirsOfEndedProcesses();

// Names of the entries in `directory`, sorted ("." and ".." left out).
std::vector<std::string> DirectoryEntries(const std::string& directory);

// The bytes of the file at `path`; false (and `contents` empty) when it
// cannot be read.
bool ReadFile(const std::string& path, std::string& contents);
std::string ReadFileOrEmpty(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
bool FileExists(const std::string& path);

struct ProgramOutcome {
  int status = -1;       // the exit status, -1 when killed by a signal
  bool givenUp = false;  // still running after the seconds given: killed
  std::string out;
  std::string err;
};

// Runs `program` with `args` and waits for it. Standard input is /dev/null;
// standard output and error go to the files `outPath` and `errPath` (so
// neither is a terminal), which are read back and removed. An empty
// `outPath` sends standard output to /dev/null. With `giveUpSeconds`, the
// program runs in a process group of its own, which is killed should it
// still run after that many seconds (a hang, not a slow run: give far more
// than any run takes).
ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& outPath, const std::string& errPath,
                          unsigned giveUpSeconds = 0);

// Builds an in-memory model; the caller releases it (msModel_Destroy).
msModel* NewModelWithMeshes(int meshCount);

}  // namespace testing_support

#endif  // TESTS_TEST_SUPPORT_H
