// Windows only: the UTF-8 text of the program's paths and messages and the
// UTF-16 of Windows' wide-character functions, converted at the edge.
#ifndef COMMON_WIDE_PATHS_H
#define COMMON_WIDE_PATHS_H

#include <string>
#include <vector>

namespace common {

// `text` (UTF-8) in UTF-16; a byte that is not UTF-8 becomes U+FFFD.
std::wstring Widen(const std::string& text);

// `text` (UTF-16) in UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(const std::wstring& text);

// The wide path that Windows' file functions take for `path`: '/' turned
// into '\', and, where the whole path would reach the 260 characters of the
// old limit, made absolute with the "\\?\" prefix ("\\?\UNC\" for a UNC
// path "\\server\share\..."), which lifts it. A path that has a "\\?\" or
// "\\.\" prefix already is left as it is.
std::wstring SystemPath(const std::string& path);

// The program's arguments in UTF-8, as the wide command line gives them
// (the narrow argv holds only what the console's code page can spell). An
// argument with '*' or '?' in its last component is replaced by the paths
// that match it, sorted, as a POSIX shell does, since cmd.exe leaves that to
// the program; one that matches nothing is kept as it is.
std::vector<std::string> Utf8Arguments();

}  // namespace common

#endif  // COMMON_WIDE_PATHS_H
