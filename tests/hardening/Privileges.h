// Running a piece of a test as a user without rights: CI runs as root, whom
// file modes do not stop.
#ifndef TESTS_HARDENING_PRIVILEGES_H
#define TESTS_HARDENING_PRIVILEGES_H

#include <functional>
#include <string>

namespace hardening {

// Runs `body` as an unprivileged user and returns what it wrote to `report`:
// as root in a child process switched to the user "nobody"; as any other user
// in this process, since file modes already apply. Sets `skipReason` (and
// returns "") when no unprivileged user can be had.
std::string RunUnprivileged(const std::function<void(std::string& report)>& body,
                            std::string& skipReason);

// Lets every user enter `directory` (and read, when `readable`).
void OpenToEveryone(const std::string& directory);

}  // namespace hardening

#endif  // TESTS_HARDENING_PRIVILEGES_H
