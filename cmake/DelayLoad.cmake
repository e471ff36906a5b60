# Delay-import libraries of Windows system DLLs for the mingw-w64 cross
# builds: a DLL linked through one is loaded at the first call into it, not
# when the program starts. Each is made at configure time from the names the
# toolchain's own import library holds.

# Sets `variable` to the delay-import library of `name` (as in -lname).
function(ase_delay_import_library variable name)
  find_library(ASE_IMPORT_LIBRARY_${name} ${name} REQUIRED)
  set(folder ${CMAKE_BINARY_DIR}/delay-import)
  set(library ${folder}/lib${name}-delay.a)
  string(TOUPPER ${name} upper)
  execute_process(COMMAND ${CMAKE_NM} -g ${ASE_IMPORT_LIBRARY_${name}}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE nmFailed)
  string(REGEX MATCHALL " I __imp_[A-Za-z0-9_]+" imports "${symbols}")
  list(REMOVE_DUPLICATES imports)
  list(TRANSFORM imports REPLACE " I __imp_" "")
  list(LENGTH imports count)
  if(nmFailed OR count EQUAL 0)
    message(FATAL_ERROR "no imports of ${name} read from ${ASE_IMPORT_LIBRARY_${name}}")
  endif()
  list(JOIN imports "\n" names)
  file(WRITE ${folder}/${name}.def "LIBRARY ${upper}.dll\nEXPORTS\n${names}\n")
  execute_process(COMMAND ${CMAKE_DLLTOOL} -d ${folder}/${name}.def -D ${upper}.dll
                          -y ${library}
                  RESULT_VARIABLE dlltoolFailed)
  if(dlltoolFailed)
    message(FATAL_ERROR "dlltool could not make ${library}")
  endif()
  set(${variable} ${library} PARENT_SCOPE)
endfunction()
