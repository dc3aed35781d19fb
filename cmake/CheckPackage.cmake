# Lists the Windows package zip and checks that it holds, under one folder "Kestra", the module
# and every file of the built KestraSkins folder: the layout, the skin list and the 18 bitmaps
# of the Default skin.
#   cmake -DZIP=<Kestra-win32.zip> -DSKINS_DIR=<build>/plugin/KestraSkins -P CheckPackage.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list ${ZIP}")
endif()
file(GLOB_RECURSE skin_files RELATIVE ${SKINS_DIR} ${SKINS_DIR}/*)
list(FILTER skin_files INCLUDE REGEX "^(param\\.txt|skindex\\.txt|Default/.*\\.bmp)$")
list(LENGTH skin_files count)
if(NOT count EQUAL 20)
  message(FATAL_ERROR "${SKINS_DIR} holds ${count} of the 20 skin files")
endif()
list(TRANSFORM skin_files PREPEND Kestra/KestraSkins/)
set(missing "")
foreach(file IN ITEMS Kestra/Kestra.dll ${skin_files})
  string(FIND "${listing}" "${file}\n" at)
  if(at EQUAL -1)
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "missing from ${ZIP}: ${missing}")
endif()
