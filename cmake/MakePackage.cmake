# SPDX-License-Identifier: MIT
# Makes one release package (see KestraPackage.cmake): stages what CONTENTS lists under STAGE,
# then packs the folder STAGE/ROOT into ARCHIVE (FORMAT zip or gnutar, gzip-compressed).
#   cmake -DCONTENTS=... -DSTAGE=... -DDEBUG_DIR=... -DROOT=... -DARCHIVE=... -DFORMAT=...
#         -DOBJCOPY=... -P MakePackage.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed: ${command}")
  endif()
endfunction()

function(make_parent path)
  get_filename_component(folder ${path} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
endfunction()

# A binary at PATH, without symbols or debug information; those go to DEBUG_DIR/PATH.debug,
# which the stripped file names (by its file name) in its .gnu_debuglink section.
function(kestra_stage_binary file path)
  set(debug ${DEBUG_DIR}/${path}.debug)
  make_parent(${debug})
  make_parent(${STAGE}/${path})
  run(${OBJCOPY} --only-keep-debug ${file} ${debug})
  run(${OBJCOPY} --strip-all --add-gnu-debuglink=${debug} ${file} ${STAGE}/${path})
endfunction()

function(kestra_stage_folder folder path)
  make_parent(${STAGE}/${path})
  file(COPY ${folder}/ DESTINATION ${STAGE}/${path})
endfunction()

function(kestra_stage_file file path)
  make_parent(${STAGE}/${path})
  file(COPY_FILE ${file} ${STAGE}/${path})
endfunction()

file(REMOVE_RECURSE ${STAGE} ${DEBUG_DIR})
file(MAKE_DIRECTORY ${STAGE})
include(${CONTENTS})

file(REMOVE ${ARCHIVE})
if(FORMAT STREQUAL zip)
  set(pack cf)
else()
  set(pack czf)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar ${pack} ${ARCHIVE} --format=${FORMAT} ${ROOT}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot pack ${ARCHIVE}")
endif()
