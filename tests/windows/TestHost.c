/* A stand-in for the host application, in C so that nothing of the plug-in
 * object's C++ layout is assumed: it loads the module, asks it for the
 * object and calls the object's table entries by index with the thiscall
 * convention, as a host built with the Microsoft compiler does.
 *
 *   testhost slots PLUGIN         checks the object's operations; exit 0 when
 *                                 all hold, 1 otherwise (each fault printed)
 *   testhost export PLUGIN MODEL  runs one export of the model description
 *                                 MODEL through the test msModelLib.dll and
 *                                 prints what happened (see RunOneExport)
 */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

typedef void*(__attribute__((thiscall)) * DestroyEntry)(void* self, unsigned int flags);
typedef int(__attribute__((thiscall)) * QueryKindEntry)(void* self);
typedef char*(__attribute__((thiscall)) * QueryTitleEntry)(void* self);
typedef int(__attribute__((thiscall)) * RunExportEntry)(void* self, void* model);
typedef void* (*CreatePlugInFunction)(void);

static const char kTitle[] = "ASE for Kestrow exporter by Quenlin";

static int failures = 0;

static void Check(int holds, const char* what) {
  if (!holds) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

/* The object's table: entry 0 destroys, 1 QueryKind, 2 QueryTitle,
 * 3 RunExport. */
static void** Table(void* object) { return *(void***)object; }

static void* Destroy(void* object, unsigned int flags) {
  return ((DestroyEntry)Table(object)[0])(object, flags);
}
static int QueryKind(void* object) { return ((QueryKindEntry)Table(object)[1])(object); }
static char* QueryTitle(void* object) { return ((QueryTitleEntry)Table(object)[2])(object); }
static int RunExport(void* object, void* model) {
  return ((RunExportEntry)Table(object)[3])(object, model);
}

static HMODULE LoadPlugIn(const char* path, CreatePlugInFunction* create) {
  HMODULE module = LoadLibraryA(path);
  if (module == NULL) {
    printf("FAILED: LoadLibraryA(%s), error %lu\n", path, (unsigned long)GetLastError());
    return NULL;
  }
  *create = (CreatePlugInFunction)(void (*)(void))GetProcAddress(module, "CreatePlugIn");
  if (*create == NULL) printf("FAILED: no export CreatePlugIn\n");
  return *create != NULL ? module : NULL;
}

/* Calls every operation `rounds` times, a fresh object's deletion included,
 * and returns how far the stack pointer moved over all of them: a callee that
 * pops too much or too little moves it by a multiple of four each round. */
static __attribute__((noinline)) long StackDriftOver(CreatePlugInFunction create, void* object,
                                                     int rounds, int* allRight) {
  char* before;
  char* after;
  char* title = QueryTitle(object);
  int i;
  __asm__ volatile("movl %%esp, %0" : "=r"(before));
  for (i = 0; i < rounds; ++i) {
    void* other = create();
    if (QueryKind(object) != 2) *allRight = 0;
    if (QueryTitle(object) != title) *allRight = 0;
    if (RunExport(object, NULL) != -1) *allRight = 0;
    if (other == NULL || Destroy(other, 1) != other) *allRight = 0;
  }
  __asm__ volatile("movl %%esp, %0" : "=r"(after));
  return (long)(after - before);
}

static int CheckSlots(const char* path) {
  CreatePlugInFunction create;
  HMODULE module = LoadPlugIn(path, &create);
  void* first;
  void* second;
  char* title;
  int allRight = 1;
  if (module == NULL) return 1;
  Check((void*)GetProcAddress(module, MAKEINTRESOURCEA(1)) == (void*)create,
        "ordinal 1 is CreatePlugIn");

  first = create();
  Check(first != NULL, "CreatePlugIn gives an object");
  if (first == NULL) return 1;

  Check(QueryKind(first) == 2, "QueryKind is 2");
  title = QueryTitle(first);
  Check(title != NULL && strcmp(title, kTitle) == 0, "QueryTitle gives the title");
  Check(QueryTitle(first) == title, "QueryTitle gives the same pointer again");
  Check(RunExport(first, NULL) == -1, "RunExport of a null model is -1");
  Check(QueryKind(first) == 2, "QueryKind is still 2 after an export");
  Check(StackDriftOver(create, first, 10000, &allRight) == 0,
        "the stack pointer stays where it was");
  Check(allRight, "every call in a row gives the same results");
  Check(title != NULL && strcmp(title, kTitle) == 0, "the title is unchanged");

  second = create();
  Check(second != NULL && second != first, "a second object of its own");
  if (second != NULL) {
    Check(QueryTitle(second) != title, "each object has its own title buffer");
    Check(QueryKind(second) == 2, "the second object's kind is 2");
    /* Flags 0: destroyed in place, the memory left to the caller. */
    Check(Destroy(second, 0) == second, "destroying without freeing returns the object");
  }
  Check(Destroy(first, 1) == first, "delete through entry 0 with flags 1 returns the object");

  Check(FreeLibrary(module) != 0, "FreeLibrary");
  printf("%s\n", failures == 0 ? "all slot checks hold" : "slot checks failed");
  return failures == 0 ? 0 : 1;
}

/* Watches the windows that the export shows and prints each top-level
 * window's title, and each text of its static controls, once as it appears,
 * so that the driving script can tell a message box's text and a dialog
 * from each other. */

#define kMaxSeen 128
static char seen[kMaxSeen][300];
static int seenCount = 0;
static volatile LONG watching = 1;

static void PrintOnce(const char* kind, const char* text) {
  char line[300];
  char* p;
  int i;
  _snprintf(line, sizeof line - 1, "%s %s", kind, text);
  line[sizeof line - 1] = '\0';
  for (p = line; *p != '\0'; ++p) {
    if (*p == '\n' || *p == '\r') *p = '|';
  }
  for (i = 0; i < seenCount; ++i) {
    if (strcmp(seen[i], line) == 0) return;
  }
  if (seenCount < kMaxSeen) strcpy(seen[seenCount++], line);
  printf("%s\n", line);
  fflush(stdout);
}

static BOOL CALLBACK NoteChild(HWND window, LPARAM unused) {
  char className[64];
  char text[256];
  (void)unused;
  if (GetClassNameA(window, className, sizeof className) == 0) return TRUE;
  if (lstrcmpiA(className, "Static") != 0) return TRUE;
  if (GetWindowTextA(window, text, sizeof text) > 0) PrintOnce("text", text);
  return TRUE;
}

static BOOL CALLBACK NoteWindow(HWND window, LPARAM unused) {
  DWORD process = 0;
  char title[256];
  (void)unused;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  if (GetWindowTextA(window, title, sizeof title) <= 0) return TRUE;
  PrintOnce("window", title);
  EnumChildWindows(window, NoteChild, 0);
  return TRUE;
}

static DWORD WINAPI WatchWindows(LPVOID unused) {
  (void)unused;
  while (InterlockedCompareExchange(&watching, 1, 1) != 0) {
    EnumWindows(NoteWindow, 0);
    Sleep(20);
  }
  return 0;
}

typedef void* (*LoadModelFunction)(const char* path);
typedef int (*CallCountFunction)(const char* function);

/* Prints, one a line: what the watcher sees while the export runs, then
 * "RunExport <result>" and "msModel_Destroy <calls>". Exit 0 when the export
 * ran (whatever its result), 1 when it could not be run. */
static int RunOneExport(const char* path, const char* modelPath) {
  CreatePlugInFunction create;
  HMODULE module = LoadPlugIn(path, &create);
  HMODULE library;
  LoadModelFunction loadModel;
  CallCountFunction callCount;
  void* object;
  void* model;
  HANDLE watcher;
  int result;
  if (module == NULL) return 1;
  library = GetModuleHandleA("msModelLib.dll");
  if (library == NULL) {
    printf("FAILED: msModelLib.dll is not loaded with the plug-in\n");
    return 1;
  }
  loadModel =
      (LoadModelFunction)(void (*)(void))GetProcAddress(library, "msTest_LoadModelDescription");
  callCount = (CallCountFunction)(void (*)(void))GetProcAddress(library, "msTest_CallCount");
  if (loadModel == NULL || callCount == NULL) {
    printf("FAILED: msModelLib.dll is not the test build\n");
    return 1;
  }
  model = loadModel(modelPath);
  object = create();
  if (model == NULL || object == NULL) {
    printf("FAILED: no model or no object\n");
    return 1;
  }
  watcher = CreateThread(NULL, 0, WatchWindows, NULL, 0, NULL);
  result = RunExport(object, model);
  InterlockedExchange(&watching, 0);
  if (watcher != NULL) {
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
  }
  printf("RunExport %d\n", result);
  printf("msModel_Destroy %d\n", callCount("msModel_Destroy"));
  Destroy(object, 1);
  return 0;
}

int main(int argc, char** argv) {
  /* Lines end in a bare line feed, as the scripts that read them expect. */
  _setmode(_fileno(stdout), _O_BINARY);
  setvbuf(stdout, NULL, _IONBF, 0);
  if (argc == 3 && strcmp(argv[1], "slots") == 0) return CheckSlots(argv[2]);
  if (argc == 4 && strcmp(argv[1], "export") == 0) return RunOneExport(argv[2], argv[3]);
  fprintf(stderr, "usage: testhost slots PLUGIN | testhost export PLUGIN MODEL\n");
  return 2;
}
