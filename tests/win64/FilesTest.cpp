// The file layer of the Windows command: path names split at '\' and '/',
// UTF-8 paths of any script opened through the wide-character functions,
// paths beyond the old 260-character limit, drive letters and UNC paths
// turned into the system's spelling, one file recognised by its volume and
// index however it is spelled, two names that differ only in case
// counted as one file, the one table of errno values for Windows errors,
// and links to folders seen as links, not folders. Runs in a scratch
// directory given as the only argument, whose own name is not ASCII; exit
// 0 when every check holds.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files.h"
#include "PathNames.h"
#include "WidePaths.h"
#include "WindowsErrors.h"

namespace {

int failures = 0;

void Check(bool holds, const std::string& what) {
  if (!holds) {
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
  }
}

bool WriteText(const std::string& path, const std::string& text) {
  std::FILE* file = common::OpenFile(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

std::string ReadText(const std::string& path) {
  std::FILE* file = common::OpenFile(path, "rb");
  if (file == nullptr) return "<missing>";
  std::string text;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// The name the directory listing gives the one file in `directory` that
// matches `pattern`, in UTF-8: what the file system itself holds.
std::string ListedName(const std::string& directory, const std::string& pattern) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(common::SystemPath(directory + "\\" + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return "<none>";
  FindClose(search);
  return common::Narrow(found.cFileName);
}

void PathNamesSplitAtEitherSeparator() {
  struct Case {
    const char* path;
    const char* baseName;
    const char* extension;
    const char* withoutExtension;
  };
  const Case cases[] = {
      {"dir\\a.b.json", "a.b.json", ".json", "dir\\a.b"},
      {"dir.v2\\model", "model", "", "dir.v2\\model"},
      {"dir/sub\\x.OBJ", "x.OBJ", ".OBJ", "dir/sub\\x"},
      {"dir\\sub/x.obj", "x.obj", ".obj", "dir\\sub/x"},
      {"C:\\models\\tank.fbx", "tank.fbx", ".fbx", "C:\\models\\tank"},
      {"C:tank.fbx", "tank.fbx", ".fbx", "C:tank"},
      {"C:.hidden", ".hidden", "", "C:.hidden"},
      {"\\\\server\\share\\a.glb", "a.glb", ".glb", "\\\\server\\share\\a"},
      {"dir\\.hidden", ".hidden", "", "dir\\.hidden"},
      {"dir\\", "", "", "dir\\"},
      {"1:x.obj", "1:x.obj", ".obj", "1:x"},
  };
  // The folders of an output tree are made at either separator.
  Check(common::IsSeparator('\\') && common::IsSeparator('/'), "'\\' and '/' separate");
  Check(!common::IsSeparator(':'), "':' does not separate");
  for (const Case& c : cases) {
    Check(common::BaseName(c.path) == c.baseName, std::string("BaseName of ") + c.path);
    Check(common::Extension(c.path) == c.extension, std::string("Extension of ") + c.path);
    Check(common::WithoutExtension(c.path) == c.withoutExtension,
          std::string("WithoutExtension of ") + c.path);
  }
}

// A join puts '\\' after a folder in Windows' spelling (a "\\?\" path's
// among them, which takes no '/') or of one name, and keeps '/' after one
// spelled with '/' alone; the paths shown take '\\' throughout where they
// are Windows' own.
void JoinsAndShownPathsUseTheFoldersSpelling() {
  struct Case {
    const char* directory;
    const char* relative;
    const char* joined;
  };
  const Case joins[] = {
      {"\\\\?\\Z:\\lib", "sub/b.json", "\\\\?\\Z:\\lib\\sub\\b.json"},
      {"\\\\?\\UNC\\server\\share", "a.glb", "\\\\?\\UNC\\server\\share\\a.glb"},
      {"C:\\Models", "box.ase", "C:\\Models\\box.ase"},
      {"C:\\Models\\", "sub/box.ase", "C:\\Models\\sub\\box.ase"},
      {"C:/Models", "box.ase", "C:/Models\\box.ase"},
      {"C:", "box.ase", "C:box.ase"},
      {"tree", "rain.xml", "tree\\rain.xml"},
      {"models/set", "a/b.obj", "models/set/a/b.obj"},
      {"/tmp/x/", "a.obj", "/tmp/x/a.obj"},
      {"", "a/b.obj", "a/b.obj"},
  };
  for (const Case& c : joins) {
    Check(common::JoinedPath(c.directory, c.relative) == c.joined,
          std::string("JoinedPath of ") + c.directory + " and " + c.relative + " gave " +
              common::JoinedPath(c.directory, c.relative));
  }
  struct Shown {
    const char* path;
    const char* shown;
  };
  const Shown shown[] = {
      {"C:\\Out/bad/x.ase", "C:\\Out\\bad\\x.ase"},
      {"C:/Out/x.ase", "C:\\Out\\x.ase"},
      {"models\\set/a.obj", "models\\set\\a.obj"},
      {"\\\\server\\share/a.obj", "\\\\server\\share\\a.obj"},
      {"/tmp/x/a.obj", "/tmp/x/a.obj"},
      {"models/a.obj", "models/a.obj"},
  };
  for (const Shown& c : shown) {
    Check(common::ShownSpelling(c.path) == c.shown,
          std::string("ShownSpelling of ") + c.path + " gave " + common::ShownSpelling(c.path));
  }
}

void SystemSpellingOfPaths() {
  Check(common::SystemPath("C:/models/tank.obj") == L"C:\\models\\tank.obj", "'/' becomes '\\'");
  Check(common::SystemPath("\\\\?\\C:\\a/b") == L"\\\\?\\C:\\a/b", "a \\\\?\\ path is kept");
  const std::string longTail(300, 'x');
  const std::wstring unc = common::SystemPath("\\\\server\\share\\" + longTail);
  Check(unc == L"\\\\?\\UNC\\server\\share\\" + common::Widen(longTail), "a long UNC path");
  const std::wstring drive = common::SystemPath("D:/" + longTail);
  Check(drive == L"\\\\?\\D:\\" + common::Widen(longTail), "a long path on a drive");
  Check(common::SystemPath("C:/short") == L"C:\\short", "a short path has no prefix");
  // Four bytes of UTF-8 are one character outside the BMP: two UTF-16 units.
  Check(common::Widen("\xF0\x9F\x98\x80") == L"\xD83D\xDE00", "an emoji in UTF-16");
  Check(common::Narrow(L"\xD83D\xDE00") == "\xF0\x9F\x98\x80", "an emoji back in UTF-8");
}

void NamesInSeveralScripts(const std::string& scratch) {
  const char* names[] = {
      "\xD0\x9C\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD1\x8C.ase",  // Cyrillic
      "\xE6\xA8\xA1\xE5\x9E\x8B.ase",                          // CJK
      "tank \xF0\x9F\x9A\x80.ase",                             // an emoji
      "\xCE\xB1\xCE\xB2 \xC3\xBC\xC3\x9F.ase",                 // Greek, Latin-1
  };
  for (const char* name : names) {
    const std::string path = scratch + "\\" + name;
    Check(WriteText(path, name), std::string("writes ") + name);
    Check(ReadText(scratch + "/" + name) == name, std::string("reads back ") + name);
    Check(ListedName(scratch, name) == name, std::string("listed as ") + name);
    unsigned long long size = 0;
    Check(common::KindOf(path, size) == common::FileKind::kRegular && size == strlen(name),
          std::string("kind and size of ") + name);
  }
  Check(common::IsDirectory(scratch), "the scratch directory itself");
  unsigned long long size = 1;
  Check(common::KindOf(scratch + "\\missing.ase", size) == common::FileKind::kMissing && size == 0,
        "a missing file");
}

void PathsBeyondTheOldLimit(const std::string& scratch) {
  std::string directory = scratch;
  for (int i = 0; i < 6; ++i) {
    directory += "\\" + std::string(60, static_cast<char>('a' + i));
    CreateDirectoryW(common::SystemPath(directory).c_str(), nullptr);
  }
  const std::string path = directory + "\\" + "\xE6\xA8\xA1\xE5\x9E\x8B.ase";
  Check(path.size() > 400, "the long path is long");
  Check(common::IsDirectory(directory), "a long directory path");
  Check(WriteText(path, "long"), "writes a long path");
  Check(ReadText(path) == "long", "reads a long path");
  Check(common::SameFile(path, "\\\\?\\" + common::Narrow(common::SystemPath(path).substr(4))),
        "a long path and its \\\\?\\ spelling are one file");
}

void OneFileHoweverSpelled(const std::string& scratch) {
  const std::string file = scratch + "\\Tank.obj";
  Check(WriteText(file, "o"), "writes Tank.obj");
  wchar_t full[MAX_PATH * 4];
  GetFullPathNameW(common::SystemPath(file).c_str(), MAX_PATH * 4, full, nullptr);
  const std::string spellings[] = {scratch + "/Tank.obj", scratch + "\\TANK.OBJ",
                                   scratch + "\\.\\tank.obj", common::Narrow(full)};
  for (const std::string& other : spellings) {
    Check(common::SameFile(file, other), "one file: " + other);
    Check(common::FileKey(file) == common::FileKey(other), "one key: " + other);
  }
  const std::string link = scratch + "\\link.obj";
  Check(CreateHardLinkW(common::SystemPath(link).c_str(), common::SystemPath(file).c_str(),
                        nullptr) != 0,
        "makes a hard link");
  Check(common::SameFile(file, link), "a hard link is the same file");
  Check(WriteText(scratch + "\\other.obj", "o"), "writes other.obj");
  Check(!common::SameFile(file, scratch + "\\other.obj"), "two files are two");
  Check(common::FileKey(file) != common::FileKey(scratch + "\\other.obj"), "two keys");
  Check(!common::SameFile(file, scratch + "\\missing.obj"), "a missing file is no file");
}

void OutputsThatDifferInCaseAreOne(const std::string& scratch) {
  // Neither exists yet: the directory's identity and the name in upper case.
  const std::string a = scratch + "\\out\\Tank.ase", b = scratch + "/OUT/tank.ASE";
  CreateDirectoryW(common::SystemPath(scratch + "\\out").c_str(), nullptr);
  Check(common::FileKey(a) == common::FileKey(b), "Tank.ase and tank.ASE are one output");
  Check(common::FileKey(a) != common::FileKey(scratch + "\\out\\Tank2.ase"), "two outputs");
  const std::string lower = scratch + "\\out\\\xD0\xBC\xD0\xBE\xD0\xB4.ase";  // мод
  const std::string upper = scratch + "\\out\\\xD0\x9C\xD0\x9E\xD0\x94.ase";  // МОД
  Check(common::FileKey(lower) == common::FileKey(upper), "Cyrillic names differing in case");
  // In a directory that does not exist either: the whole path in upper case.
  Check(common::FileKey(scratch + "\\none\\a.ase") == common::FileKey(scratch + "/NONE/A.ase"),
        "in a missing directory");
}

// The one table of the C library's numbers for Windows errors, which the
// output file and the file layer share.
void ErrorNumbersOfWindowsErrors() {
  struct Case {
    unsigned long code;
    int number;
  };
  const Case cases[] = {
      {ERROR_DISK_FULL, ENOSPC},
      {ERROR_HANDLE_DISK_FULL, ENOSPC},
      {ERROR_FILE_NOT_FOUND, ENOENT},
      {ERROR_PATH_NOT_FOUND, ENOENT},
      {ERROR_INVALID_NAME, ENOENT},
      {ERROR_DIRECTORY, ENOENT},
      {ERROR_BAD_NETPATH, ENOENT},
      {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_SHARING_VIOLATION, EACCES},
      {ERROR_ALREADY_EXISTS, EEXIST},
      {ERROR_FILE_EXISTS, EEXIST},
      {ERROR_WRITE_PROTECT, EROFS},
      {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
      {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
      {ERROR_INVALID_FUNCTION, 0},
      {ERROR_GEN_FAILURE, 0},
  };
  for (const Case& c : cases) {
    Check(common::ErrnoOfWindowsError(c.code) == c.number,
          "Windows error " + std::to_string(c.code) + " is errno " + std::to_string(c.number));
  }
}

// The folder FOLDERS holds a folder "plain" and links to folders that the
// script made on the Linux side: "elsewhere" (beside FOLDERS), "up" ("..")
// and "top" (the drive's root); each is an entry of its own, not a folder.
void FolderLinksAreNotFolders(const std::string& scratch) {
  const std::string folders = scratch + "\\folders\\";
  bool isLink = true;
  Check(common::KindOfEntry(folders + "plain", isLink) == common::FileKind::kDirectory && !isLink,
        "a folder is a folder");
  for (const char* name : {"elsewhere", "up", "top"}) {
    isLink = false;
    const common::FileKind kind = common::KindOfEntry(folders + name, isLink);
    Check(kind == common::FileKind::kOther && isLink,
          std::string("the link ") + name + " is a link, not a folder (kind " +
              std::to_string(static_cast<int>(kind)) + ")");
  }
  unsigned long long size = 0;
  Check(common::KindOf(folders + "elsewhere", size) == common::FileKind::kDirectory,
        "followed, the link names a folder");
}

}  // namespace

int main() {
  // SCRATCH, then SCRATCH\globs\*.glob and SCRATCH\globs\none*.glob: the
  // first pattern matches the files b.glob and a \xce\xb1.glob, the second
  // nothing.
  const std::vector<std::string> arguments = common::Utf8Arguments();
  if (arguments.size() < 2) {
    std::printf("usage: files_tests SCRATCH PATTERN...\n");
    return 2;
  }
  const std::string scratch = arguments[1];
  Check(common::IsDirectory(scratch), "the scratch directory from the wide command line");
  const std::string globs = scratch + "\\globs\\";
  const std::vector<std::string> expanded = {arguments[0], scratch, globs + "b.glob",
                                             globs + "\xCE\xB1.glob", globs + "none*.glob"};
  Check(arguments == expanded, "wildcards expanded in the last component, sorted");
  PathNamesSplitAtEitherSeparator();
  JoinsAndShownPathsUseTheFoldersSpelling();
  SystemSpellingOfPaths();
  NamesInSeveralScripts(scratch);
  PathsBeyondTheOldLimit(scratch);
  OneFileHoweverSpelled(scratch);
  OutputsThatDifferInCaseAreOne(scratch);
  ErrorNumbersOfWindowsErrors();
  FolderLinksAreNotFolders(scratch);
  if (failures == 0) std::printf("all checks held\n");
  return failures == 0 ? 0 : 1;
}
