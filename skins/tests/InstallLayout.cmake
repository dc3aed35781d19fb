# SPDX-License-Identifier: MIT
# Installs a build into a scratch folder and checks that the plug-in module and KestraSkins land
# side by side in the VST folder, with every file the plug-in reads.
#   cmake -DBUILD_DIR=<build> -DSCRATCH=<folder> -DVST_DIR=<KESTRA_VST_INSTALL_DIR>
#         -DMODULE=<module file name> -DSKIN_FILES=<a,b,...> -P InstallLayout.cmake
file(REMOVE_RECURSE ${SCRATCH})
if(IS_ABSOLUTE "${VST_DIR}")
  # An absolute VST folder (~/.vst) is redirected into the scratch folder with DESTDIR.
  set(install_command ${CMAKE_COMMAND} -E env DESTDIR=${SCRATCH} ${CMAKE_COMMAND} --install ${BUILD_DIR})
  set(vst_folder ${SCRATCH}${VST_DIR})
else()
  set(install_command ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SCRATCH})
  set(vst_folder ${SCRATCH}/${VST_DIR})
endif()
execute_process(COMMAND ${install_command} RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed: ${failed}")
endif()

string(REPLACE "," ";" skin_files "${SKIN_FILES}")
list(TRANSFORM skin_files PREPEND KestraSkins/Default/)
set(missing "")
foreach(file IN ITEMS ${MODULE} KestraSkins/param.txt KestraSkins/skindex.txt ${skin_files})
  if(NOT EXISTS ${vst_folder}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Not installed into ${vst_folder}: ${missing}")
endif()
