#include "RunCommand.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace command_test {

const std::string& CommandPath() {
  static const std::string path = std::getenv("ASE_EXPORT_UNDER_WINE") != nullptr
                                      ? std::getenv("ASE_EXPORT_UNDER_WINE")
                                      : ASE_EXPORT_PATH;
  return path;
}

bool UnderWindows() { return std::getenv("ASE_EXPORT_UNDER_WINE") != nullptr; }

bool DrawsPreviews() { return testing_support::kCommandDrawsPreviews; }

std::string ReadAse(const std::string& path) {
  const std::string bytes = testing_support::ReadFileOrEmpty(path);
  if (!UnderWindows()) return bytes;
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))) {
      return "<not every line ends in CR LF>";
    }
    text += bytes[i];
  }
  return text;
}

namespace {

// Wine, on a busy machine, now and then fails to start a process: the
// program ends with status 1 before a line of its own runs (Wine's words
// are turned off), or a child it starts is refused with "Internal error.".
// Neither is the command's doing, and neither happens on Windows.
bool WineFailedToStart(const Outcome& outcome) {
  if (outcome.status == 1 && outcome.out.empty() && outcome.err.empty()) return true;
  return outcome.err.find("could not start the process to convert") != std::string::npos &&
         outcome.err.find("(Internal error.)") != std::string::npos;
}

// Now and then, too, a wait of a Wine process is never woken, though what it
// waits for has happened: a run that has not ended in this many seconds
// (any of these runs takes a few) hangs so, and is ended with every process
// of the Wine prefix.
constexpr unsigned kWineHangSeconds = 300;

// `text` without the line that glibc's loader now and then writes as one of
// Wine's own processes ends on a busy machine, which no Windows program
// writes.
std::string WithoutWineNoise(const std::string& text) {
  static const std::string kNoise = "Inconsistency detected by ld.so: ";
  std::string kept;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    if (text.compare(at, kNoise.size(), kNoise) != 0) kept.append(text, at, end - at);
    at = end;
  }
  return kept;
}

}  // namespace

Outcome RunCommand(const std::vector<std::string>& args, const std::string& scratch,
                   const std::string& program) {
  const bool underWine = UnderWindows() && program == CommandPath();
  auto run = [&] {
    Outcome outcome =
        testing_support::RunProgram(program, args, scratch + "/.stdout", scratch + "/.stderr",
                                    underWine ? kWineHangSeconds : 0);
    if (underWine) outcome.err = WithoutWineNoise(outcome.err);
    return outcome;
  };
  Outcome outcome = run();
  // Under Wine such a run is run again, twice at most: a command that ends
  // so every time still fails its test.
  for (int again = 0; again < 2 && underWine && (outcome.givenUp || WineFailedToStart(outcome));
       ++again) {
    if (outcome.givenUp) {
      const int ended = std::system("wineserver -k");
      (void)ended;  // none may be left to end
    }
    outcome = run();
  }
  return outcome;
}

namespace {

// In a child: becomes the ase-export under test with `args`, its standard
// input and output /dev/null and its standard error `err`.
[[noreturn]] void ExecCommand(const std::vector<std::string>& args, int err) {
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(err, 2);
  std::vector<std::string> copies{CommandPath()};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execv(CommandPath().c_str(), argv.data());
  _exit(127);
}

}  // namespace

pid_t StartCommand(const std::vector<std::string>& args, const Start& start) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (start.ownGroup) setpgid(0, 0);
    if (!start.tmpdir.empty()) setenv("TMPDIR", start.tmpdir.c_str(), 1);
    const int null = open("/dev/null", O_RDWR);
    ExecCommand(args, start.errPath.empty()
                          ? null
                          : open(start.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
  }
  // Both sides set the group, so that it holds before either goes on.
  if (pid > 0 && start.ownGroup) setpgid(pid, pid);
  return pid;
}

std::string RunCommandOnTerminal(const std::vector<std::string>& args, unsigned short columns) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no terminal";
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios mode{};
  tcgetattr(slave, &mode);
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  ioctl(slave, TIOCSWINSZ, &size);
  const pid_t pid = fork();
  if (pid == 0) {
    ExecCommand(args, slave);
  }
  close(slave);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  waitpid(pid, nullptr, 0);
  close(master);
  return text;
}

}  // namespace command_test
