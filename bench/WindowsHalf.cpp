/*
 * Runs the benchmark program as a child and talks to it over two pipes, one line per request and
 * one line per answer. Start has to succeed before Time is called, because Time uses the two
 * streams that Start opens. Both take their answers through ReadLine, and the destructor closes
 * the streams before it waits for the child.
 */
#include "WindowsHalf.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace bench {

std::string WinePath(const std::string& path) {
  // "/tmp/a.ase" becomes "Z:\tmp\a.ase".
  std::string windows = "Z:" + path;
  for (char& ch : windows) {
    if (ch == '/') ch = '\\';
  }
  return windows;
}

WindowsHalf::~WindowsHalf() {
  if (requests_ != nullptr) {
    std::fputs("quit\n", requests_);
    // Closing flushes the buffered "quit" and ends the child's input. It has to come before
    // waitpid, or both processes could wait for each other.
    std::fclose(requests_);
  }
  if (answers_ != nullptr) std::fclose(answers_);
  if (child_ > 0) waitpid(child_, nullptr, 0);
}

bool WindowsHalf::ReadLine(std::string& line) {
  line.clear();
  char chunk[256];
  // A line longer than 255 characters arrives in several chunks, joined here until the newline.
  while (std::fgets(chunk, sizeof chunk, answers_) != nullptr) {
    line += chunk;
    if (!line.empty() && line.back() == '\n') break;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // An empty line gives false, just as the end of the answers does.
  return !line.empty();
}

bool WindowsHalf::Start(const std::string& exe, const std::string& plugIn, const std::string& dir,
                        int triangles, std::string& error) {
  // A child that has ended closes its end of the requests: writing to it
  // must fail, not end this process.
  std::signal(SIGPIPE, SIG_IGN);
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
    error = "no pipe";
    return false;
  }
  const std::string plugInPath = WinePath(plugIn);
  const std::string dirPath = WinePath(dir);
  const std::string count = std::to_string(triangles);
  child_ = fork();
  if (child_ < 0) {
    error = "cannot start a process";
    return false;
  }
  if (child_ == 0) {
    std::signal(SIGPIPE, SIG_DFL);  // an ignored signal stays ignored across exec
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    close(toChild[0]);
    // If the child kept its copy of this write end, its own standard input would never reach its
    // end.
    close(toChild[1]);
    close(fromChild[0]);
    close(fromChild[1]);
    execlp("wine", "wine", exe.c_str(), "--serve", plugInPath.c_str(), dirPath.c_str(),
           count.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "ase-bench: cannot run wine: %s\n", std::strerror(errno));
    // _exit leaves alone the stdio buffers copied from the parent, which exit would write out a
    // second time.
    _exit(127);
  }
  close(toChild[0]);
  // With this copy open, ReadLine would wait forever on a child that had died.
  close(fromChild[1]);
  requests_ = fdopen(toChild[1], "w");
  answers_ = fdopen(fromChild[0], "r");
  std::string line;
  if (!ReadLine(line)) {
    error = "the Windows half ended before it was ready";
    return false;
  }
  if (line.compare(0, 6, "ready ") != 0) {
    error = "the Windows half says: " + line;
    return false;
  }
  return true;
}

bool WindowsHalf::Time(const std::string& piece, Sample& sample, long& allocations,
                       std::string& error) {
  std::fprintf(requests_, "%s\n", piece.c_str());
  // Without the flush the request could stay in the buffer while ReadLine waits for its answer.
  std::fflush(requests_);
  std::string line;
  if (!ReadLine(line)) {
    error = "the Windows half ended";
    return false;
  }
  std::istringstream fields(line);
  std::string name, outcome;
  fields >> name >> outcome;
  // "export ok 12 10 2 345" gives wall 12, cpu 10, system 2 and allocations 345; another piece's
  // name or a missing number is an error.
  if (name != piece || outcome != "ok" ||
      !(fields >> sample.wall >> sample.cpu >> sample.system >> allocations)) {
    error = "the Windows half says: " + line;
    return false;
  }
  return true;
}

}  // namespace bench
