# SPDX-License-Identifier: MIT
# Fails when a bitmap kept in the source tree differs from what the drawing program makes now.
#   cmake -DDRAWN=<folder> -DKEPT=<folder> -DFILES=<a,b,...> -P CompareSkin.cmake
string(REPLACE "," ";" files "${FILES}")
set(stale "")
foreach(file IN LISTS files)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DRAWN}/${file} ${KEPT}/${file}
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale ${file})
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "Kept skin bitmaps differ from the drawing: ${stale}\n"
    "Refresh them with: cmake --build <build folder> --target kestra_skins_update")
endif()
