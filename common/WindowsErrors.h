// Windows only: the C library's error number for a Windows error, one table
// for the output file (ase/OutputFileWindows.cpp) and the file layer
// (common/FilesWindows.cpp), so that a failure is worded alike wherever it
// happens. It needs nothing but the system's headers, and so sits below
// both.
#ifndef COMMON_WINDOWS_ERRORS_H
#define COMMON_WINDOWS_ERRORS_H

namespace common {

// The errno value that says what the Windows error `code` (GetLastError's)
// says, or 0 when none does.
int ErrnoOfWindowsError(unsigned long code);

}  // namespace common

#endif  // COMMON_WINDOWS_ERRORS_H
