# The compiler warnings of every build of this tree: the Linux build, the
# sanitizer build, both Windows cross builds and the number tests' own build
# (tests/windows/numbers). With ASE_WERROR on they stop the build.
#
# They go in front of CMAKE_C_FLAGS and CMAKE_CXX_FLAGS rather than into the
# compile options, which come after those on the command line: so a flag the
# caller gives there, -Wno-shadow say, still wins. Include this after any
# third-party folder (GoogleTest's), which keeps the flags it was added with.
#
# -Wsign-conversion: gcc leaves it out of C++'s -Wconversion (and not out of
# C's), clang puts it in; on here for both, the same for every compiler.
include_guard(DIRECTORY)

set(aseWarnings -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion)
if(ASE_WERROR)
  list(APPEND aseWarnings -Werror)
endif()
list(JOIN aseWarnings " " aseWarnings)
set(CMAKE_C_FLAGS "${aseWarnings} ${CMAKE_C_FLAGS}")
set(CMAKE_CXX_FLAGS "${aseWarnings} ${CMAKE_CXX_FLAGS}")
unset(aseWarnings)
