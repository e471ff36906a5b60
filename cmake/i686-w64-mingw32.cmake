# Cross build for 32-bit Windows with the mingw-w64 compilers (Debian package
# g++-mingw-w64-i686): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(ASE_MINGW_PREFIX i686-w64-mingw32)
# The compilers' thread model: the default one (win32) for the module, whose
# runtime has no std::mutex; "posix" for programs that need it, such as
# GoogleTest.
if(ASE_MINGW_THREADS)
  set(ASE_MINGW_SUFFIX -${ASE_MINGW_THREADS})
endif()
set(CMAKE_C_COMPILER ${ASE_MINGW_PREFIX}-gcc${ASE_MINGW_SUFFIX})
set(CMAKE_CXX_COMPILER ${ASE_MINGW_PREFIX}-g++${ASE_MINGW_SUFFIX})
set(CMAKE_RC_COMPILER ${ASE_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL ${ASE_MINGW_PREFIX}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${ASE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 instead of the x87 unit for floating point: every x86 processor since
# 2003 has it and Windows 8 and later require it. Doubles are then rounded as
# on Linux at every step, and the export measured some 5% faster.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
