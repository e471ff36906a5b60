// The naming rules for file paths that the command and the import share: a
// path's last component, its extension, a name's suffix, how a folder and a
// name are joined and how a path is shown. Paths are separated by '/', and
// on Windows by '\\' as well.
#ifndef COMMON_PATH_NAMES_H
#define COMMON_PATH_NAMES_H

#include <string>
#include <string_view>

namespace common {

// Where the last component of `path` starts: after its last '/' (on Windows
// its last '/' or '\\', or after "C:" in a path like "C:a.obj"); 0 when it
// has none.
size_t NameStart(const std::string& path);

// Whether `c` separates a path's components: '/' (on Windows '\\' too).
bool IsSeparator(char c);

// The separator a join puts after `directory`: '/' on POSIX. On Windows
// '\\', unless `directory` is spelled with '/' alone (no '\\' and no drive,
// as "models/set" or a Unix path that Wine takes), which keeps its spelling;
// so a "\\?\" path, which takes no '/', never gets one.
char JoinSeparator(const std::string& directory);

// `relative` (a name, or names separated by '/') in the folder `directory`:
// one JoinSeparator between them, none where `directory` ends where a name
// begins ("dir/", and on Windows "dir\\" or "C:"), and the separators of
// `relative` spelled as that one. `relative` itself when `directory` is "".
std::string JoinedPath(const std::string& directory, const std::string& relative);

// `path` as messages and the report show it: as it is on POSIX; on Windows,
// a path in Windows' spelling (one holding '\\' or starting with a drive)
// with '\\' throughout, and one spelled with '/' alone as it is.
std::string ShownSpelling(const std::string& path);

// The last component of `path` ("dir/a.b.json" gives "a.b.json"); `path`
// itself when it has no separator.
std::string BaseName(const std::string& path);

// The last extension of `path`'s last component, dot included ("dir/a.b.json"
// gives ".json"); "" when the component has none. A leading dot names a
// hidden file, not an extension (".json" and "dir/.json" give "").
std::string Extension(const std::string& path);

// `path` without its last extension ("dir/a.b.json" gives "dir/a.b").
std::string WithoutExtension(const std::string& path);

// Whether `text` ends in `suffix`, ASCII letters compared without case;
// `suffix` is given in lower case.
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);

}  // namespace common

#endif  // COMMON_PATH_NAMES_H
