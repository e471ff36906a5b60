/* Reads a module's version resource back the way Windows' file properties
 * do, through version.dll, and prints it:
 *
 *   versioninfo MODULE
 *
 * First the numeric versions of the fixed part ("FILEVERSION 1.0.0.0",
 * "PRODUCTVERSION 1.0.0.0"), then each text of the first language that the
 * resource lists, as "NAME=TEXT" ("(none)" when missing). Exit status 0 when
 * the resource was read, 1 otherwise. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static const char* const kTexts[] = {"FileDescription", "FileVersion",      "InternalName",
                                     "LegalCopyright",  "OriginalFilename", "ProductName",
                                     "ProductVersion"};

static void PrintVersion(const char* name, DWORD high, DWORD low) {
  printf("%s %u.%u.%u.%u\n", name, (unsigned)HIWORD(high), (unsigned)LOWORD(high),
         (unsigned)HIWORD(low), (unsigned)LOWORD(low));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: versioninfo MODULE\n");
    return 2;
  }
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
  if (size == 0) {
    printf("no version resource (error %lu)\n", GetLastError());
    return 1;
  }
  void* data = malloc(size);
  if (data == NULL || !GetFileVersionInfoA(argv[1], 0, size, data)) {
    printf("GetFileVersionInfoA failed (error %lu)\n", GetLastError());
    return 1;
  }

  VS_FIXEDFILEINFO* fixed = NULL;
  UINT length = 0;
  if (!VerQueryValueA(data, "\\", (void**)&fixed, &length) || length < sizeof *fixed ||
      fixed->dwSignature != VS_FFI_SIGNATURE) {
    printf("no fixed version part\n");
    return 1;
  }
  PrintVersion("FILEVERSION", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
  PrintVersion("PRODUCTVERSION", fixed->dwProductVersionMS, fixed->dwProductVersionLS);

  /* Pairs of language and code page. */
  WORD* translation = NULL;
  if (!VerQueryValueA(data, "\\VarFileInfo\\Translation", (void**)&translation, &length) ||
      length < 2 * sizeof(WORD)) {
    printf("no translation list\n");
    return 1;
  }
  for (size_t i = 0; i < sizeof kTexts / sizeof kTexts[0]; ++i) {
    char path[128];
    snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1],
             kTexts[i]);
    char* text = NULL;
    if (VerQueryValueA(data, path, (void**)&text, &length) && length > 0) {
      printf("%s=%s\n", kTexts[i], text);
    } else {
      printf("%s=(none)\n", kTexts[i]);
    }
  }
  free(data);
  return 0;
}
