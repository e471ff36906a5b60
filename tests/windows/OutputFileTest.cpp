// The Windows side of the output file: CR LF line ends made by the line
// writer, every other byte written as it is, replacing the target only once
// it is completely written, and leaving it as it was on every failure. Runs
// in a scratch directory given as the only argument; exit 0 when every check
// holds.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "LineWriter.h"
#include "OutputFile.h"

namespace {

int failures = 0;

void Check(bool holds, const std::string& what) {
  if (!holds) {
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
  }
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "<missing>";
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

void WriteAll(const std::string& path, const char* bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs(bytes, file);
  std::fclose(file);
}

// The names in `directory`, sorted by the system, separated by blanks.
std::string Listing(const std::string& directory) {
  std::string names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) {
      names += std::string(names.empty() ? "" : " ") + found.cFileName;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// The system's own text for an error, without the line break it ends in.
std::string SystemText(DWORD code) {
  char text[256] = "";
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, text, sizeof text, nullptr);
  std::string shown(text, n);
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r' || shown.back() == ' ')) {
    shown.pop_back();
  }
  return shown;
}

// Writes `text` as an export does, through the line writer, which makes
// each line feed the platform's line end.
bool Export(const std::string& path, const char* text, ase::WriteFaults* faults = nullptr) {
  ase::OutputFile file(faults);
  if (!file.Open(path.c_str())) return false;
  ase::LineWriter out(file);
  out.Format<"%s">(text);
  if (!out.Flush()) return false;
  return file.Commit();
}

class FailAt final : public ase::WriteFaults {
 public:
  explicit FailAt(ase::WritePoint point) : point_(point) {}
  int Inject(ase::WritePoint point) override { return point == point_ ? ENOSPC : 0; }

 private:
  ase::WritePoint point_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  const std::string target = dir + "\\model.ase";

  Check(Export(target, "*3DSMAX_ASCIIEXPORT\t200\n}\n"), "a new file is written");
  Check(ReadAll(target) == "*3DSMAX_ASCIIEXPORT\t200\r\n}\r\n", "every line ends in CR LF");
  Check(Listing(dir) == "model.ase", "no temporary file is left: " + Listing(dir));

  Check(Export(target, "a\r\n\x1a\n"), "a file is written in binary");
  Check(ReadAll(target) == "a\r\r\n\x1a\r\n", "a CR and a Ctrl-Z are written as they are");
  Check(Export(target, "x\n"), "an existing file is replaced");
  Check(ReadAll(target) == "x\r\n", "the replaced file holds the new text alone");

  struct {
    ase::WritePoint point;
    const char* name;
  } const points[] = {{ase::WritePoint::Open, "open"},
                      {ase::WritePoint::Write, "write"},
                      {ase::WritePoint::Sync, "sync"},
                      {ase::WritePoint::Close, "close"},
                      {ase::WritePoint::Replace, "replace"}};
  for (const auto& p : points) {
    FailAt fault(p.point);
    Check(!Export(target, "partial\n", &fault), std::string("a failed ") + p.name + " fails");
    Check(ReadAll(target) == "x\r\n", std::string("a failed ") + p.name + " leaves the target");
    Check(Listing(dir) == "model.ase",
          std::string("a failed ") + p.name + " leaves no temporary file: " + Listing(dir));
  }

  {
    ase::OutputFile file;
    Check(!file.Open(dir.c_str()), "a directory is not opened as the target");
    Check(file.Reason()[0] != '\0', "a directory as the target gives a reason");
  }
  {
    ase::OutputFile file;
    Check(!file.Open((dir + "\\missing\\model.ase").c_str()),
          "a target in a missing directory is not opened");
    Check(file.Reason()[0] != '\0', "a missing directory gives a reason");
    const std::string reason = file.Reason();
    Check(reason == SystemText(ERROR_DIRECTORY) || reason == SystemText(ERROR_PATH_NOT_FOUND),
          "a missing directory gives the system's text, not " + reason);
  }
  Check(Listing(dir) == "model.ase", "failed opens leave nothing behind: " + Listing(dir));

  // A read-only target cannot be replaced: the export fails and it stays.
  const std::string readOnly = dir + "\\locked.ase";
  WriteAll(readOnly, "kept\n");
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  {
    ase::OutputFile file;
    const bool written = file.Open(readOnly.c_str()) && file.Write("new\n", 4) && file.Commit();
    Check(!written, "a read-only target is not replaced");
    Check(file.Reason()[0] != '\0', "a read-only target gives a reason");
    Check(file.Reason() == SystemText(ERROR_ACCESS_DENIED),
          std::string("a read-only target gives the system's text, not ") + file.Reason());
  }
  Check(ReadAll(readOnly) == "kept\n", "the read-only target keeps its bytes");
  Check(Listing(dir) == "locked.ase model.ase", "nothing left beside it: " + Listing(dir));
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);

  // The save dialog takes paths of up to 255 characters; the temporary file
  // beside the target stays within them too, however long the folder's
  // path is (the system's own temporary names need 14 characters more).
  {
    std::string folder = dir;
    while (folder.size() < 200) {
      folder += "\\" + std::string(std::min<size_t>(60, 200 - folder.size()), 'd');
      CreateDirectoryA(folder.c_str(), nullptr);
    }
    for (const size_t pathLength : {250u, 254u, 255u}) {
      std::string deep = folder;
      const size_t lastFolder = pathLength - 6 - deep.size() - 1;
      deep += "\\" + std::string(lastFolder, 'f');
      CreateDirectoryA(deep.c_str(), nullptr);
      const std::string longTarget = deep + "\\a.ase";
      const std::string what =
          "a target path of " + std::to_string(longTarget.size()) + " characters";
      Check(longTarget.size() == pathLength, what + " is made");
      Check(Export(longTarget, "long\n"), what + " is written");
      Check(ReadAll(longTarget) == "long\r\n", what + " holds the file");
      Check(Export(longTarget, "again\n"), what + " is replaced");
      Check(ReadAll(longTarget) == "again\r\n", what + " holds the new file");
      Check(Listing(deep) == "a.ase", what + " leaves no temporary file: " + Listing(deep));
    }
    // A name of one character beside one of each other name it could take.
    const std::string crowded = dir + "\\crowded";
    CreateDirectoryA(crowded.c_str(), nullptr);
    WriteAll(crowded + "\\b", "other\n");
    Check(Export(crowded + "\\a", "one\n") && ReadAll(crowded + "\\a") == "one\r\n",
          "a target beside other files is written");
    Check(ReadAll(crowded + "\\b") == "other\n", "the file beside it stays");
    Check(Listing(crowded) == "a b", "nothing else is left: " + Listing(crowded));
  }

  // A file opened to take a new name takes it only where nothing has it.
  {
    const std::string names = dir + "\\names";
    CreateDirectoryA(names.c_str(), nullptr);
    const std::string fresh = names + "\\fresh.png";
    ase::OutputFile file;
    const bool opened = file.OpenNew(fresh.c_str()) && file.Write("ours", 4);
    Check(opened, "a file for a new name is opened and written");
    WriteAll(fresh, "theirs");
    Check(!file.Commit(), "a name taken while the file is written is not taken again");
    Check(file.NameTaken(), "a name taken meanwhile says so");
    Check(ReadAll(fresh) == "theirs", "the file that took the name first keeps its bytes");
    ase::OutputFile other;
    const std::string free = names + "\\free.png";
    Check(other.OpenNew(free.c_str()) && other.Write("ours", 4) && other.Commit(),
          "a free name is taken");
    Check(!other.NameTaken(), "a free name is not said to be taken");
    Check(ReadAll(free) == "ours", "the file of a free name holds its bytes");
    Check(Listing(names) == "free.png fresh.png",
          "new names leave no temporary file: " + Listing(names));
  }

  std::printf("%s\n", failures == 0 ? "all output file checks hold" : "checks failed");
  return failures == 0 ? 0 : 1;
}
