/*
 * Runs a callback without root's rights and returns its text. Root forks a child that gives up its
 * rights for good and sends the text back through a pipe; other users run the callback in place. A
 * leading \x01 marks a failed switch, which the parent turns into the skip reason, so a callback's
 * text must not begin with that byte.
 */
#include "Privileges.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace hardening {

std::string RunUnprivileged(const std::function<void(std::string& report)>& body,
                            std::string& skipReason) {
  skipReason.clear();
  std::string report;
  if (geteuid() != 0) {
    body(report);
    return report;
  }
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == 0) {
    skipReason = "running as root and there is no user \"nobody\" to drop to";
    return std::string();
  }
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(fds[0]);
    std::string childReport;
    // The groups go first: after setuid the process may no longer change them.
    if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) {
      childReport =
          "\x01"
          "could not switch to the user nobody";
    } else {
      body(childReport);
    }
    size_t written = 0;
    while (written < childReport.size()) {
      const ssize_t n = write(fds[1], childReport.data() + written, childReport.size() - written);
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    close(fds[1]);
    // Skips the exit handlers and destructors copied from the parent.
    _exit(0);
  }
  // While this end stays open, the read loop sees no end of file.
  close(fds[1]);
  char chunk[4096];
  ssize_t n;
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0) report.append(chunk, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the unprivileged child did not finish");
  }
  if (!report.empty() && report[0] == '\x01') {
    skipReason = report.substr(1);
    return std::string();
  }
  return report;
}

void OpenToEveryone(const std::string& directory) {
  if (chmod(directory.c_str(), 0755) != 0) throw std::runtime_error("chmod failed");
}

}  // namespace hardening
