/*
 * Waits for changes to a set of files by keeping an overlapped directory read open on the folders
 * they lie in. Watch sorts the files by folder, keeps the reads of folders still in use, starts
 * reads on new ones and ends the rest. Wait then sleeps on the reads' events and a stop event,
 * matches the reported names against the folder's files, and returns once things have settled.
 * Files are told by their index in the latest list given to Watch. The console handler reaches
 * Wait through stopKind and stopEvent.
 */
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "Counted.h"
#include "Files.h"
#include "Messages.h"
#include "PathNames.h"
#include "Watch.h"
#include "WidePaths.h"
#include "WindowsChild.h"

namespace cli {

namespace {

// Set by the console's handler, on a thread of its own, while Wait waits.
HANDLE stopEvent = nullptr;
DWORD stopKind = 0;

BOOL WINAPI StopWatch(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  // The kind is stored before the event is set, as Wait reads it once the event wakes it.
  if (stopKind == 0) stopKind = event;
  SetEvent(stopEvent);
  return TRUE;
}

// A name as Windows compares them: without regard to case.
std::wstring Folded(std::wstring name) {
  if (!name.empty()) CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
  return name;
}

}  // namespace

// One folder watched: its handle, the read of its changes under way, and
// the files of it by their folded names.
struct Folder {
  HANDLE handle = INVALID_HANDLE_VALUE;
  HANDLE done = nullptr;  // the read's event
  OVERLAPPED overlapped{};
  alignas(DWORD) char buffer[32768];
  std::multimap<std::wstring, size_t> files;
  ~Folder() {
    if (handle != INVALID_HANDLE_VALUE) {
      // The system may write to buffer and overlapped until the read has ended, so the cancelled
      // read is waited for before their memory goes.
      CancelIoEx(handle, &overlapped);
      DWORD n = 0;
      GetOverlappedResult(handle, &overlapped, &n, TRUE);
      CloseHandle(handle);
    }
    if (done != nullptr) CloseHandle(done);
  }
  // Asks for the next changes. False when it cannot.
  bool Read() {
    ResetEvent(done);
    overlapped = OVERLAPPED{};
    overlapped.hEvent = done;
    // FALSE leaves subfolders out, so the names reported are bare file names, like the keys of
    // `files`.
    return ReadDirectoryChangesW(handle, buffer, sizeof buffer, FALSE,
                                 FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                     FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_CREATION,
                                 nullptr, &overlapped, nullptr) != 0;
  }
};

struct FileWatch::State {
  // By the folder's path, folded.
  std::map<std::wstring, std::unique_ptr<Folder>> folders;
};

FileWatch::FileWatch() : state_(new State) {}

FileWatch::~FileWatch() { delete state_; }

bool FileWatch::Watch(const std::vector<std::string>& files, std::string& reason) {
  // Only the file lists are emptied, as their indices belong to the old list; the reads go on.
  for (auto& folder : state_->folders) folder.second->files.clear();
  std::set<std::wstring> used;
  for (size_t i = 0; i < files.size(); ++i) {
    const size_t start = common::NameStart(files[i]);
    const std::string folderPath = start == 0 ? "." : files[i].substr(0, start);
    const std::wstring key = Folded(common::Widen(common::AbsolutePath(folderPath)));
    std::unique_ptr<Folder>& folder = state_->folders[key];
    if (folder == nullptr) {
      // A change made while a file is converted stays queued in the folder
      // that stays watched.
      folder = std::make_unique<Folder>();
      // A folder can be opened only with FILE_FLAG_BACKUP_SEMANTICS; the sharing flags let other
      // programs go on writing, renaming and deleting.
      folder->handle =
          CreateFileW(common::SystemPath(folderPath).c_str(), FILE_LIST_DIRECTORY,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
      folder->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      if (folder->handle == INVALID_HANDLE_VALUE || folder->done == nullptr || !folder->Read()) {
        reason = folderPath + ": " + SystemMessage(GetLastError());
        // An entry left here would pass for a watched folder in the next Watch.
        state_->folders.erase(key);
        return false;
      }
    }
    // A file that two jobs read is listed twice, and a change to it reports both indices.
    folder->files.emplace(Folded(common::Widen(files[i].substr(start))), i);
    used.insert(key);
  }
  for (auto folder = state_->folders.begin(); folder != state_->folders.end();) {
    folder = used.count(folder->first) != 0 ? std::next(folder) : state_->folders.erase(folder);
  }
  // One wait takes the folders and the stop.
  if (state_->folders.size() + 1 > MAXIMUM_WAIT_OBJECTS) {
    reason = "the files lie in more than " + std::to_string(MAXIMUM_WAIT_OBJECTS - 1) + " folders";
    return false;
  }
  return true;
}

int FileWatch::Wait(int settleMs, std::vector<size_t>& changed, std::string& reason) {
  using Clock = std::chrono::steady_clock;
  if (stopEvent == nullptr) stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(StopWatch, TRUE);
  struct Unhook {
    ~Unhook() { SetConsoleCtrlHandler(StopWatch, FALSE); }
  } unhook;
  // folders[k] owns handles[k]; the stop event comes last, at index folders.size().
  std::vector<Folder*> folders;
  std::vector<HANDLE> handles;
  for (auto& folder : state_->folders) {
    folders.push_back(folder.second.get());
    handles.push_back(folder.second->done);
  }
  handles.push_back(stopEvent);
  std::set<size_t> seen;
  Clock::time_point last;
  for (;;) {
    DWORD timeout = INFINITE;
    if (!seen.empty()) {
      const auto since =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last).count();
      if (since >= settleMs) break;
      // With settleMs 300 and the last change 120 ms ago, this waits 180 ms more; another change
      // starts the 300 anew.
      timeout = static_cast<DWORD>(settleMs - since);
    }
    const DWORD ready =
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeout);
    if (ready == WAIT_TIMEOUT) continue;
    if (ready == WAIT_OBJECT_0 + folders.size()) {
      changed.clear();
      // CTRL_C_EVENT is 0, which would read as "files changed", so each kind is returned one
      // higher; EndWatchByStop takes the one off again.
      return static_cast<int>(stopKind) + 1;
    }
    // WAIT_FAILED, the highest DWORD, ends up here.
    if (ready >= WAIT_OBJECT_0 + folders.size()) {
      reason = SystemMessage(GetLastError());
      return -1;
    }
    Folder& folder = *folders[ready - WAIT_OBJECT_0];
    DWORD bytes = 0;
    if (!GetOverlappedResult(folder.handle, &folder.overlapped, &bytes, FALSE)) bytes = 0;
    if (bytes == 0) {
      // More changes than the buffer held: every file of the folder.
      for (const auto& file : folder.files) seen.insert(file.second);
      last = Clock::now();
    }
    for (DWORD at = 0; bytes != 0 && at + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
      const auto* entry = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(folder.buffer + at);
      // FileNameLength counts bytes and the name has no terminating null: 10 bytes are 5
      // characters.
      const std::wstring name =
          Folded(std::wstring(entry->FileName, entry->FileNameLength / sizeof(WCHAR)));
      const auto files = folder.files.equal_range(name);
      for (auto file = files.first; file != files.second; ++file) {
        seen.insert(file->second);
        last = Clock::now();
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
    // The next read fills the same buffer, so it starts only after the entries have been gone
    // through.
    if (!folder.Read()) {
      reason = SystemMessage(GetLastError());
      return -1;
    }
  }
  changed.assign(seen.begin(), seen.end());
  return 0;
}

void EndWatchByStop(int stop, size_t written) {
  const DWORD kind = static_cast<DWORD>(stop - 1);
  const char* by = kind == CTRL_BREAK_EVENT   ? "stopped by Ctrl-Break"
                   : kind == CTRL_CLOSE_EVENT ? "stopped as the console closed"
                                              : "stopped by Ctrl-C";
  Print(Message(std::string(by) + "; " + common::Counted(written, "file", "files") +
                " written before the stop"));
  std::fflush(stderr);
  // As a shell reports a command that SIGINT stopped, and a stop of a run.
  std::exit(130);
}

}  // namespace cli
