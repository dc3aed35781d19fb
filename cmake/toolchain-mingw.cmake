# SPDX-License-Identifier: MIT
# Shared part of the mingw-w64 cross builds of the Windows plug-in; tests run under Wine.
# The including toolchain file sets CMAKE_SYSTEM_PROCESSOR, KESTRA_MINGW_TRIPLE and
# KESTRA_WINE_ARCH (the Wine prefix kind its programs need: win32 or win64).
set(CMAKE_SYSTEM_NAME Windows)
# The posix thread model gives std::mutex and std::thread (winpthreads, linked statically).
set(CMAKE_C_COMPILER ${KESTRA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTRA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTRA_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KESTRA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# SSE2 arithmetic so the audio path computes exactly what the Linux x86_64 build computes.
# Debug information (-g leaves the generated code as it is) goes to the release package's
# separate debug files, so a crash address from a user's machine can be read.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -g")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -g")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${KESTRA_WINE_ARCH})
