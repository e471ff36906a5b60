# Cross build of ase-export.exe for 64-bit Windows with the mingw-w64
# compilers of the posix thread model (Debian package
# g++-mingw-w64-x86-64-posix; the import library uses std::mutex):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake -DASE_WIN64_DEPS=DIR
# where DIR is the prefix that scripts/win64-deps.sh fills with the import
# library, Qhull, minizip and zlib built for Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ASE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ASE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ASE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ASE_MINGW_PREFIX}-windres)

# The try-compile projects read this file again: pass the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ASE_WIN64_DEPS)
set(CMAKE_FIND_ROOT_PATH ${ASE_WIN64_DEPS} /usr/${ASE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One program that needs no DLL but Windows' own: the C and C++ runtimes and
# the thread library linked in. A release build is stripped as it is
# linked, so that the program its tests run is the one its zip holds.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
