# SPDX-License-Identifier: MIT
# Cross build of the 32-bit Windows plug-in with mingw-w64; tests run under 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KESTRA_MINGW_TRIPLE i686-w64-mingw32)
set(KESTRA_WINE_ARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
