# The parts of ase-export built for 64-bit Windows, included from the top
# CMakeLists.txt in the x86_64 cross build. The libraries come from
# ASE_WIN64_DEPS (scripts/win64-deps.sh): the import library's CMake package,
# Qhull's static library, nlohmann-json's headers, zlib and minizip, and
# Cairo with pixman and libpng for the preview.
if(NOT ASE_WIN64_DEPS OR NOT EXISTS ${ASE_WIN64_DEPS}/lib/libassimp.a)
  message(FATAL_ERROR "ASE_WIN64_DEPS must name the prefix scripts/win64-deps.sh fills")
endif()
# The import library's link interface names minizip and zlib by name.
link_directories(${ASE_WIN64_DEPS}/lib)

find_package(nlohmann_json 3 REQUIRED)
find_package(assimp REQUIRED)
find_package(meshoptimizer REQUIRED)
add_library(Qhull::qhull_r STATIC IMPORTED)
set_target_properties(Qhull::qhull_r PROPERTIES
  IMPORTED_LOCATION ${ASE_WIN64_DEPS}/lib/libqhullstatic_r.a
  INTERFACE_INCLUDE_DIRECTORIES ${ASE_WIN64_DEPS}/include)

# The command's paths are UTF-8 (the plug-in's are in the host's code page),
# and its failures are worded as on POSIX.
target_compile_definitions(asecore PRIVATE ASE_OUTPUT_FOR_COMMAND=1)

add_subdirectory(common)

add_subdirectory(memhost)

add_subdirectory(import)
add_subdirectory(collision)
add_subdirectory(simplify)
# Cairo is static here: its headers are told so, and it links pixman, libpng
# and the Windows libraries of its fonts and surfaces. gdi32 and user32 are
# delay-loaded: under Wine loading them costs each process of the command
# some 20 ms, and only a preview (and --watch's user32) calls them. The
# checked copy its own build turns on (_FORTIFY_SOURCE) is the program's
# (cli/CheckedCopyWindows.cpp), not libssp's.
include(${CMAKE_SOURCE_DIR}/cmake/DelayLoad.cmake)
ase_delay_import_library(ASE_GDI32_DELAYED gdi32)
ase_delay_import_library(ASE_USER32_DELAYED user32)
set(ASE_WITH_PREVIEW ON)
add_subdirectory(preview)
target_compile_definitions(preview PUBLIC CAIRO_WIN32_STATIC_BUILD=1)
target_link_libraries(preview PUBLIC ${ASE_WIN64_DEPS}/lib/libpixman-1.a
                                     ${ASE_WIN64_DEPS}/lib/libpng16.a z ${ASE_GDI32_DELAYED}
                                     ${ASE_USER32_DELAYED} msimg32)
add_subdirectory(cli)
add_subdirectory(packaging)

# The Windows programs of the tests, which the Linux build runs under Wine.
add_subdirectory(tests/win64)
