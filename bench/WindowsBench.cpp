// ase-bench-win.exe: the Windows half of the benchmark, run under Wine. It
// loads the plug-in module, takes its object from CreatePlugIn and calls its
// RunExport entry as the host does, with the models of the benchmark's
// msModelLib.dll beside it. The module's save dialog is answered and its
// message boxes are noted without any window, and its heap calls are counted,
// through the module's own import table.
//
//   ase-bench-win --serve PLUGIN DIR TRIANGLES
//       Builds the model, exports it once to DIR\win-check.ase (left there for
//       the caller to compare), prints "ready BYTES", then answers one line
//       per command read from stdin: "export" (RunExport), "printf" (the
//       fprintf-per-line writer) and "floor" (one fwrite of the export's
//       bytes) each with "NAME ok WALL CPU SYSTEM ALLOCATIONS" (seconds; heap calls
//       of the module during RunExport, 0 for the others) or "NAME failed
//       WHY"; "quit" ends it.
//   ase-bench-win --smoke PLUGIN DIR
//       One of each on small models, no timing; exit 0 when the plug-in's
//       files are those of the fprintf writer, every line ends in CR LF and
//       the export allocated nothing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchModel.h"
#include "BenchModelLib.h"
#include "Files.h"
#include "Measure.h"
#include "ReferenceWriter.h"

namespace {

// --- The module's imports, answered here ------------------------------------

char targetPath[MAX_PATH] = "";
// Set by NoteMessageBox and cleared before each export. A message during RunExport makes the
// export count as failed, whatever status it returns.
bool messageShown = false;
// True only while RunExport runs, so that heap calls of the module at other times are left out.
bool countingHeapCalls = false;
long heapCalls = 0;

using MallocFunction = void* (*)(size_t);
using CallocFunction = void* (*)(size_t, size_t);
using ReallocFunction = void* (*)(void*, size_t);
// What the module's import slots held before LoadPlugIn changed them. The counting functions pass
// each call on to these, so the module's blocks still come from the heap it was linked to.
MallocFunction originalMalloc = nullptr;
CallocFunction originalCalloc = nullptr;
ReallocFunction originalRealloc = nullptr;

// Stands in for the save dialog: it gives targetPath as the user's choice. The path needs room for
// its final zero, so a buffer of 260 takes at most 259 characters; a longer one is answered with
// FALSE, as if the dialog had been cancelled.
BOOL WINAPI AnswerSaveDialog(OPENFILENAMEA* dialog) {
  const size_t n = std::strlen(targetPath);
  if (dialog == nullptr || dialog->lpstrFile == nullptr || n >= dialog->nMaxFile) return FALSE;
  std::memcpy(dialog->lpstrFile, targetPath, n + 1);
  return TRUE;
}

// Answers at once with IDOK, so a run never waits for a click. The text goes to stderr because
// stdout carries the answers that the caller reads line by line.
int WINAPI NoteMessageBox(HWND, LPCSTR text, LPCSTR, UINT) {
  messageShown = true;
  std::fprintf(stderr, "ase-bench-win: the plug-in says: %s\n", text != nullptr ? text : "");
  return IDOK;
}

// Counts calls, not bytes. Only the module's import slots lead here; this program's own
// allocations go straight to the C library and are not counted.
void* CountedMalloc(size_t size) {
  if (countingHeapCalls) ++heapCalls;
  return originalMalloc(size);
}
void* CountedCalloc(size_t count, size_t size) {
  if (countingHeapCalls) ++heapCalls;
  return originalCalloc(count, size);
}
// Counts as one call, whether or not the block has to move.
void* CountedRealloc(void* block, size_t size) {
  if (countingHeapCalls) ++heapCalls;
  return originalRealloc(block, size);
}

// Points the import of `function` from `library` in `module` at
// `replacement`; returns what it pointed at, or null when the module does
// not import it.
void* PatchImport(HMODULE module, const char* library, const char* function, void* replacement) {
  // A module's handle is the address at which its image is loaded. The offsets in the headers and
  // the import tables are relative to it, so each is added to `base`.
  auto* base = reinterpret_cast<unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  // The table has one entry per library and ends with an entry whose name is 0.
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry) {
    // Library names are compared without regard to case, as Windows treats them; function names
    // further down must match exactly.
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), library) != 0) continue;
    // On loading, the slots at FirstThunk are overwritten with the functions' addresses, while
    // OriginalFirstThunk still leads to the names. The two arrays run in parallel, so the walk
    // below moves both pointers together: the slot to change is the one beside the matching name.
    const DWORD namesAt =
        entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesAt);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by number has no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD protection;
      // The page with the slot may be read-only after loading, so it is made writable for the one
      // store and then given its former protection again.
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      void* original = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      return original;
    }
  }
  return nullptr;
}

// --- The plug-in object, called through its table as the host does ---------

using CreatePlugInFunction = void* (*)();
using RunExportEntry = int(__attribute__((thiscall)) *)(void* self, void* model);
using DestroyEntry = void*(__attribute__((thiscall)) *)(void* self, unsigned int flags);

// The loaded module and the object that CreatePlugIn made in it. The object is known only through
// its table of functions: main destroys it through that table, so the module must still be loaded
// then.
struct PlugIn {
  HMODULE module = nullptr;
  void* object = nullptr;
};

// Makes the object first and changes the imports afterwards, so what CreatePlugIn does still uses
// the real functions. All five imports must be found: without the dialog and the message box a run
// could stop at a window, and without the three heap functions the count would mean nothing.
bool LoadPlugIn(const char* path, PlugIn& plugIn, std::string& error) {
  plugIn.module = LoadLibraryA(path);
  if (plugIn.module == nullptr) {
    error = std::string("cannot load ") + path;
    return false;
  }
  const auto create = reinterpret_cast<CreatePlugInFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(plugIn.module, "CreatePlugIn")));
  plugIn.object = create != nullptr ? create() : nullptr;
  if (plugIn.object == nullptr) {
    error = "no plug-in object from CreatePlugIn";
    return false;
  }
  HMODULE m = plugIn.module;
  const bool answered = PatchImport(m, "comdlg32.dll", "GetSaveFileNameA",
                                    reinterpret_cast<void*>(&AnswerSaveDialog)) != nullptr &&
                        PatchImport(m, "user32.dll", "MessageBoxA",
                                    reinterpret_cast<void*>(&NoteMessageBox)) != nullptr;
  originalMalloc = reinterpret_cast<MallocFunction>(
      PatchImport(m, "msvcrt.dll", "malloc", reinterpret_cast<void*>(&CountedMalloc)));
  originalCalloc = reinterpret_cast<CallocFunction>(
      PatchImport(m, "msvcrt.dll", "calloc", reinterpret_cast<void*>(&CountedCalloc)));
  originalRealloc = reinterpret_cast<ReallocFunction>(
      PatchImport(m, "msvcrt.dll", "realloc", reinterpret_cast<void*>(&CountedRealloc)));
  if (!answered || originalMalloc == nullptr || originalCalloc == nullptr ||
      originalRealloc == nullptr) {
    error = "the module does not import the save dialog, the message box and the heap calls";
    return false;
  }
  return true;
}

// The result of one export. The time and the heap calls are filled in even when `written` is
// false, so callers look at `written` first.
struct ExportOutcome {
  bool written = false;
  long heapCalls = 0;
  bench::Sample time;
};

// One RunExport of `model` (which it releases) into `path`, timed.
ExportOutcome ExportThroughPlugIn(const PlugIn& plugIn, ModelHandle model,
                                  const std::string& path) {
  // Set before the call, because AnswerSaveDialog reads it while RunExport is running.
  std::snprintf(targetPath, sizeof targetPath, "%s", path.c_str());
  messageShown = false;
  // The object begins with the address of its function table; entry 3 is RunExport. The index and
  // the calling convention must both match the plug-in's interface, since the casts keep the
  // compiler from checking either.
  const auto runExport =
      reinterpret_cast<RunExportEntry>((*static_cast<void***>(plugIn.object))[3]);
  ExportOutcome outcome;
  // Starts as a failure, so only a 0 returned by RunExport counts as success.
  int status = -1;
  heapCalls = 0;
  countingHeapCalls = true;
  outcome.time = bench::Measure([&] { status = runExport(plugIn.object, model); });
  countingHeapCalls = false;
  outcome.heapCalls = heapCalls;
  outcome.written = status == 0 && !messageShown;
  return outcome;
}

// One write of finished bytes, with no formatting: the cost that any writer of this file has at
// least. Binary mode matters, since the bytes already hold CR LF and text mode would add a second
// CR.
bool WriteFloor(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// --- Serving the Linux half ---------------------------------------------------

void Answer(const char* name, const bench::Sample& time, long allocations) {
  std::printf("%s ok %.6f %.6f %.6f %ld\n", name, time.wall, time.cpu, time.system, allocations);
  // Through a pipe, stdout is buffered in blocks; without the flush the caller would wait for an
  // answer that is still in this process.
  std::fflush(stdout);
}

void Refuse(const char* name, const char* why) {
  std::printf("%s failed %s\n", name, why);
  std::fflush(stdout);
}

// Keeps one model for the whole session and gives each export a copy, because RunExport releases
// the model it gets. The bytes of the first export are the measure for the rest: later exports and
// the fprintf writer must give the same file, and the floor writes these very bytes.
int Serve(const PlugIn& plugIn, const std::string& dir, int triangles) {
  const bench::BenchModelShape shape = bench::ShapeForTriangles(triangles);
  ModelHandle model = msBench_BuildModel(shape.renderMeshes, shape.gridColumns, shape.gridRows);
  if (model == nullptr) {
    Refuse("ready", "no model");
    return 1;
  }
  const std::string checkPath = dir + "\\win-check.ase";
  const std::string exportPath = dir + "\\win-export.ase";
  const std::string printfPath = dir + "\\win-printf.ase";
  const std::string floorPath = dir + "\\win-floor.ase";
  std::string fileBytes;
  // This run's time is not reported, so work done only on the first call stays out of the measured
  // ones.
  if (!ExportThroughPlugIn(plugIn, msBench_CopyModel(model), checkPath).written ||
      !bench::ReadWholeFile(checkPath, fileBytes)) {
    Refuse("ready", "the first export failed");
    return 1;
  }
  std::printf("ready %zu\n", fileBytes.size());
  std::fflush(stdout);

  char line[64];
  // The end of the input ends the loop as "quit" does, so the process does not outlive a caller
  // that closes the pipe.
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    // Cuts at the first CR or LF: "export\r\n" and "export\n" both become "export".
    line[std::strcspn(line, "\r\n")] = '\0';
    const std::string command = line;
    if (command == "quit") break;
    if (command == "export") {
      // With the old file gone, every timed run creates its file anew, and a leftover cannot pass
      // for the new one in the comparison.
      std::remove(exportPath.c_str());
      // Copied before the clock starts, so the copy is not part of the export's time.
      ModelHandle copy = msBench_CopyModel(model);
      const ExportOutcome outcome = ExportThroughPlugIn(plugIn, copy, exportPath);
      if (!outcome.written) {
        Refuse("export", "RunExport failed");
      } else if (!bench::FileHolds(exportPath, fileBytes)) {
        Refuse("export", "the file differs from the first export");
      } else {
        Answer("export", outcome.time, outcome.heapCalls);
      }
      std::remove(exportPath.c_str());
    } else if (command == "printf") {
      std::remove(printfPath.c_str());
      bool written = false;
      // The writer only reads the model, so it needs no copy. The comparison with the export comes
      // after the timing.
      const bench::Sample time =
          bench::Measure([&] { written = bench::WriteReferenceAse(model, printfPath.c_str()); });
      if (!written) {
        Refuse("printf", "the fprintf writer failed");
      } else if (!bench::FileHolds(printfPath, fileBytes)) {
        Refuse("printf", "the fprintf writer's file differs from the export");
      } else {
        Answer("printf", time, 0);
      }
      std::remove(printfPath.c_str());
    } else if (command == "floor") {
      std::remove(floorPath.c_str());
      bool written = false;
      const bench::Sample time =
          bench::Measure([&] { written = WriteFloor(floorPath, fileBytes); });
      if (!written) {
        Refuse("floor", "the floor write failed");
      } else {
        Answer("floor", time, 0);
      }
      std::remove(floorPath.c_str());
    } else {
      Refuse(command.c_str(), "unknown command");
    }
  }
  msModel_Destroy(model);
  return 0;
}

// --- The smoke test -----------------------------------------------------------

bool SmokeCheck(bool holds, const std::string& what) {
  if (!holds) std::printf("FAILED: %s\n", what.c_str());
  // Handing the result back lets Smoke gather it with &=, which still makes the later checks after
  // one has failed.
  return holds;
}

int Smoke(const PlugIn& plugIn, const std::string& dir) {
  const bench::BenchModelShape shapes[] = {{1, 4, 3}, {3, 12, 9}, {2, 40, 30}};
  bool allHold = true;
  for (const bench::BenchModelShape& shape : shapes) {
    const std::string label = std::to_string(shape.renderMeshes) + " meshes of " +
                              std::to_string(shape.gridColumns) + "x" +
                              std::to_string(shape.gridRows) + ": ";
    ModelHandle model = msBench_BuildModel(shape.renderMeshes, shape.gridColumns, shape.gridRows);
    const std::string exported = dir + "\\smoke-export.ase";
    const std::string reference = dir + "\\smoke-printf.ase";
    const std::string floor = dir + "\\smoke-floor.ase";
    // Must come before the export, which releases the model.
    const bool referenceWritten = bench::WriteReferenceAse(model, reference.c_str());
    const ExportOutcome outcome = ExportThroughPlugIn(plugIn, model, exported);  // releases it
    std::string bytes, difference;
    allHold &= SmokeCheck(referenceWritten, label + "the fprintf writer writes");
    allHold &= SmokeCheck(outcome.written, label + "RunExport writes the file");
    allHold &=
        SmokeCheck(outcome.heapCalls == 0, label + "RunExport allocates nothing (" +
                                               std::to_string(outcome.heapCalls) + " heap calls)");
    allHold &= SmokeCheck(bench::FilesIdentical(exported, reference, difference),
                          label + "the export is the fprintf writer's file: " + difference);
    // The lower limit on the size keeps an empty or cut-off file from passing the line-end check
    // below, which finds no fault in a file without lines.
    allHold &= SmokeCheck(bench::ReadWholeFile(exported, bytes) && bytes.size() > 1000,
                          label + "the export is read back");
    size_t bareLineFeeds = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Counts each LF without a CR before it: "a\r\nb\n" gives 1. An LF as the very first byte
      // counts as well.
      if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ++bareLineFeeds;
    }
    allHold &= SmokeCheck(bareLineFeeds == 0, label + "every line ends in CR LF");
    allHold &= SmokeCheck(WriteFloor(floor, bytes) && bench::FileHolds(floor, bytes),
                          label + "the floor writes the same bytes");
    std::remove(exported.c_str());
    std::remove(reference.c_str());
    std::remove(floor.c_str());
  }
  std::printf("%s\n", allHold ? "the benchmark's Windows half works" : "smoke checks failed");
  return allHold ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool serve = argc == 5 && std::strcmp(argv[1], "--serve") == 0;
  const bool smoke = argc == 4 && std::strcmp(argv[1], "--smoke") == 0;
  if (!serve && !smoke) {
    std::fprintf(stderr,
                 "usage: ase-bench-win --serve PLUGIN DIR TRIANGLES | --smoke PLUGIN DIR\n");
    return 2;
  }
  PlugIn plugIn;
  std::string error;
  if (!LoadPlugIn(argv[2], plugIn, error)) {
    // Said on stdout in the form of an answer, so a caller waiting for "ready" reads the reason
    // instead.
    std::printf("%s failed %s\n", serve ? "ready" : "smoke", error.c_str());
    return 1;
  }
  const int status = serve ? Serve(plugIn, argv[3], std::atoi(argv[4])) : Smoke(plugIn, argv[3]);
  // Entry 0 of the table destroys the object; the flag 1 asks it to free the object's memory too,
  // as a deleting destructor does under Microsoft's C++ conventions. The memory is thus released
  // by the module that allocated it.
  reinterpret_cast<DestroyEntry>((*static_cast<void***>(plugIn.object))[0])(plugIn.object, 1);
  return status;
}
