# Project-wide compiler settings: warnings, sanitizers, the x86 floating-point model.
add_compile_options(-Wall -Wextra)
if(KESTRA_WERROR)
  add_compile_options(-Werror)
endif()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "i686|x86")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

if(KESTRA_SANITIZE)
  add_compile_options(-fsanitize=${KESTRA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KESTRA_SANITIZE})
endif()

# Source folders are include roots: code includes "engine/RepeatEngine.h", "platform/vst2/...".
include_directories(${PROJECT_SOURCE_DIR})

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
