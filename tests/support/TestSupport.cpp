/*
 * Records and answers the export's dialogs for the tests, and wraps POSIX calls for temporary
 * directories, files and child processes. A temporary directory carries its process id in its
 * name, which is how a later process tells abandoned directories from those in use. A program's
 * output goes to files that are read back into the outcome and deleted once it has ended. Reading
 * and listing give empty results on failure, while creating a directory or writing a file throws.
 */
#include "TestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

bool ScriptedUi::AskTargetPath(char* path, int capacity) {
  ++timesAsked;
  pathOnEntry = path;
  if (cancel_) return false;
  std::snprintf(path, static_cast<size_t>(capacity), "%s", answer_.c_str());
  return true;
}

void ScriptedUi::ShowMessage(const ase::UiMessage& message) {
  // A null path or reason is stored as empty text; hasPath keeps a null path distinguishable from
  // an empty one.
  messages.push_back(Shown{message.text, message.caption, message.path ? message.path : "",
                           message.reason ? message.reason : "", message.style,
                           message.path != nullptr});
}

namespace {

std::string TemporaryBase() {
  const char* base = std::getenv("TMPDIR");
  return base != nullptr && *base != '\0' ? base : "/tmp";
}

const char kTempDirPrefix[] = "ase-test-";

// Removes the directory at `path` with everything in it; whether it went.
bool RemoveTree(const std::string& path) {
  const std::string command = "rm -rf '" + path + "'";
  return std::system(command.c_str()) == 0;
}

}  // namespace

std::vector<std::string> RemoveTempDirsOfEndedProcesses() {
  std::vector<std::string> removed;
  const std::string base = TemporaryBase();
  for (const std::string& name : DirectoryEntries(base)) {
    if (name.rfind(kTempDirPrefix, 0) != 0) continue;
    // "ase-test-PID-XXXXXX"; older names without the process are left alone.
    char* end = nullptr;
    // For "ase-test-123-AbCdEf" this yields 123 with end at the dash. "ase-test-12ab34" yields 12
    // with end at the 'a', and is skipped.
    const long pid = std::strtol(name.c_str() + std::strlen(kTempDirPrefix), &end, 10);
    if (pid <= 0 || end == nullptr || *end != '-') continue;
    // Signal 0 only probes. ESRCH means no such process; another error, such as EPERM for another
    // user's process, does not show that it ended, so its directory stays.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    if (RemoveTree(base + "/" + name)) removed.push_back(base + "/" + name);
  }
  return removed;
}

TempDir::TempDir() {
  // What a test program killed by a signal could not remove goes when the
  // next one makes its first directory.
  static const bool cleared = (RemoveTempDirsOfEndedProcesses(), true);
  (void)cleared;
  std::string pattern =
      TemporaryBase() + "/" + kTempDirPrefix + std::to_string(getpid()) + "-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  if (!RemoveTree(path_)) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

std::vector<std::string> TempDir::Entries() const { return DirectoryEntries(path_); }

std::vector<std::string> DirectoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadFile(const std::string& path, std::string& contents) {
  contents.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  // An empty file sets the fail bit on text, not on in, and str() still gives an empty string, so
  // the result is true.
  text << in.rdbuf();
  contents = text.str();
  return true;
}

std::string ReadFileOrEmpty(const std::string& path) {
  std::string contents;
  ReadFile(path, contents);
  return contents;
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  struct stat status;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &status) == 0;
}

ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& outPath, const std::string& errPath,
                          unsigned giveUpSeconds) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (giveUpSeconds > 0) setpgid(0, 0);
    const int null = open("/dev/null", O_RDWR);
    const int out =
        outPath.empty() ? null : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(null, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<std::string> copies;
    copies.push_back(program);
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken after copies has its final size, since growing it could move the strings
    // and leave argv dangling.
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached when execv fails. _exit skips the exit handlers and stdio buffers inherited from the
    // test process, and 127 is the shell's status for a command not found.
    _exit(127);
  }
  ProgramOutcome outcome;
  int status = 0;
  if (giveUpSeconds == 0) {
    waitpid(pid, &status, 0);
  } else {
    // Both sides set the group, so that it holds before either goes on.
    setpgid(pid, pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(giveUpSeconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        // A negative id signals the whole group, so processes the program started in it end as
        // well; the wait that follows reaps the child.
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        outcome.givenUp = true;
        break;
      }
      usleep(10000);
    }
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!outPath.empty()) {
    outcome.out = ReadFileOrEmpty(outPath);
    unlink(outPath.c_str());
  }
  outcome.err = ReadFileOrEmpty(errPath);
  unlink(errPath.c_str());
  return outcome;
}

// Names run from Mesh0, and each mesh holds one triangle over its own three vertices; a count of 0
// gives a model with no meshes added.
msModel* NewModelWithMeshes(int meshCount) {
  auto* model = new msModel;
  for (int i = 0; i < meshCount; ++i) {
    msMesh mesh;
    mesh.name = "Mesh" + std::to_string(i);
    msVertex a, b, c;
    b.position[0] = 1.0f;
    c.position[1] = 1.0f;
    mesh.vertices = {a, b, c};
    msTriangle t;
    t.corners[0] = 0;
    t.corners[1] = 1;
    t.corners[2] = 2;
    mesh.triangles = {t};
    model->meshes.push_back(mesh);
  }
  return model;
}

}  // namespace testing_support
