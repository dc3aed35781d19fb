# SPDX-License-Identifier: MIT
# Project-wide compiler settings: warnings, sanitizers, the x86 floating-point model.
add_compile_options(-Wall -Wextra)
if(KESTRA_WERROR)
  add_compile_options(-Werror)
endif()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "i686|x86")
  add_compile_options(-msse2 -mfpmath=sse)
endif()
# Every build computes the same bits: no fused multiply-adds made from a multiply and an add
# (GCC's default allows them wherever the target has FMA), and no reassociation (which only
# -ffast-math and its parts would allow; none is used).
add_compile_options(-ffp-contract=off)

if(KESTRA_SANITIZE)
  add_compile_options(-fsanitize=${KESTRA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KESTRA_SANITIZE})
endif()

# Layering: each library sees only its own folder and the folders of the libraries it links,
# so an include that points up a layer does not compile. Code includes headers by their path in
# the source tree ("engine/RepeatEngine.h", "platform/vst2/VstAbi.h"); each library gets an
# include tree of its own in the build folder, build/<preset>/include/<library>, holding a
# symbolic link named like its source folder (.../include/kestra_engine/engine -> engine/). The
# tree is a PUBLIC include directory of the library, so what links it sees it too.
function(kestra_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  set(link ${root}/${folder})
  set(source ${PROJECT_SOURCE_DIR}/${folder})
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
    if(NOT current STREQUAL source)
      file(REMOVE ${link})
    endif()
  endif()
  if(NOT IS_SYMLINK ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${link} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# GoogleTest from Debian's source package, built with this tree's flags (also for the Windows build).
function(kestra_use_googletest)
  if(NOT TARGET gtest)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(lib gtest gtest_main)
      target_compile_options(${lib} PRIVATE -w)
    endforeach()
  endif()
endfunction()
