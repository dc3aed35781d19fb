# SPDX-License-Identifier: MIT
# The release package of this build: what a user downloads, made by
#   cmake --build build/<preset> --target package
# and built with every plain build (not the sanitizer or fuzz builds), so its test can check it.
#   linux:        build/linux/Kestra-<version>-linux-x86_64.tar.gz, one folder of that name
#   win32, win64: build/<preset>/Kestra-<version>-win32.zip / -win64.zip, one folder "Kestra" to
#                 unpack into the host's plug-in folder
# Binaries go in stripped; their debug information (and symbols) stay beside the build in
# build/<preset>/release/debug/<file>.debug, which the stripped file names in its .gnu_debuglink.
#
# What a package holds is the list below, one line per binary, folder or text, per platform. A
# new binary (another plug-in format, say) is one more kestra_package_binary line there.
if(KESTRA_SANITIZE OR KESTRA_FUZZ)
  return()
endif()

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(KESTRA_PACKAGE_PLATFORM win64)
  else()
    set(KESTRA_PACKAGE_PLATFORM win32)
  endif()
  set(package_format zip)
else()
  set(KESTRA_PACKAGE_PLATFORM linux-${CMAKE_SYSTEM_PROCESSOR})
  set(package_format gnutar)
endif()
set(KESTRA_PACKAGE_NAME Kestra-${PROJECT_VERSION}-${KESTRA_PACKAGE_PLATFORM})
set(release_dir ${PROJECT_BINARY_DIR}/release)
set(texts_dir ${release_dir}/texts)

set(package_lines "")
set(package_depends "")
set(package_files "")

# kestra_package_binary(TARGET PATH): the target's file, stripped, at PATH inside the package.
function(kestra_package_binary target path)
  string(APPEND package_lines "kestra_stage_binary([[$<TARGET_FILE:${target}>]] [[${path}]])\n")
  list(APPEND package_depends ${target} $<TARGET_FILE:${target}>)
  list(APPEND package_files ${path})
  set(package_lines "${package_lines}" PARENT_SCOPE)
  set(package_depends "${package_depends}" PARENT_SCOPE)
  set(package_files "${package_files}" PARENT_SCOPE)
endfunction()

# kestra_package_folder(FOLDER PATH TARGET SOURCES...): a built folder, copied whole to PATH;
# TARGET builds it from SOURCES (the files whose change changes it).
function(kestra_package_folder folder path target)
  string(APPEND package_lines "kestra_stage_folder([[${folder}]] [[${path}]])\n")
  list(APPEND package_depends ${target} ${ARGN})
  set(package_lines "${package_lines}" PARENT_SCOPE)
  set(package_depends "${package_depends}" PARENT_SCOPE)
endfunction()

# kestra_package_text(SOURCE PATH): a text with @KESTRA_...@ filled in, at PATH. Texts for
# Windows get Windows line ends.
function(kestra_package_text source path)
  get_filename_component(name ${path} NAME)
  set(newlines UNIX)
  if(WIN32)
    set(newlines CRLF)
  endif()
  configure_file(${source} ${texts_dir}/${name} @ONLY NEWLINE_STYLE ${newlines})
  string(APPEND package_lines "kestra_stage_file([[${texts_dir}/${name}]] [[${path}]])\n")
  list(APPEND package_depends ${texts_dir}/${name})
  list(APPEND package_files ${path})
  set(package_lines "${package_lines}" PARENT_SCOPE)
  set(package_depends "${package_depends}" PARENT_SCOPE)
  set(package_files "${package_files}" PARENT_SCOPE)
endfunction()

# kestra_package_file(FILE PATH TARGET): a file a build step writes (TARGET), copied unchanged to
# PATH.
function(kestra_package_file file path target)
  string(APPEND package_lines "kestra_stage_file([[${file}]] [[${path}]])\n")
  list(APPEND package_depends ${target} ${file})
  list(APPEND package_files ${path})
  set(package_lines "${package_lines}" PARENT_SCOPE)
  set(package_depends "${package_depends}" PARENT_SCOPE)
  set(package_files "${package_files}" PARENT_SCOPE)
endfunction()

# What each package holds. The plug-in module comes first: the package test loads it.
set(KESTRA_VERSION ${PROJECT_VERSION})
file(GLOB_RECURSE skin_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/skins/KestraSkins/*)
set(skins_folder ${PROJECT_BINARY_DIR}/plugin/KestraSkins)
if(WIN32)
  if(KESTRA_PACKAGE_PLATFORM STREQUAL win64)
    set(KESTRA_PACKAGE_BITS 64)
    set(KESTRA_PACKAGE_OTHER_HOSTS "32-bit hosts take Kestra-${PROJECT_VERSION}-win32.zip.")
  else()
    set(KESTRA_PACKAGE_BITS 32)
    set(KESTRA_PACKAGE_OTHER_HOSTS "64-bit hosts take Kestra-${PROJECT_VERSION}-win64.zip.")
  endif()
  set(package_root Kestra)
  kestra_package_binary(Kestra Kestra/Kestra.dll)
  kestra_package_binary(KestraClap Kestra/Kestra.clap)
  kestra_package_folder(${skins_folder} Kestra/KestraSkins kestra_skins ${skin_sources})
  # The VST 3 bundle beside it, its skins in its resources.
  if(KESTRA_PACKAGE_PLATFORM STREQUAL win64)
    kestra_package_binary(Kestra_vst3 Kestra/Kestra.vst3/Contents/x86_64-win/Kestra.vst3)
  else()
    kestra_package_binary(Kestra_vst3 Kestra/Kestra.vst3/Contents/x86-win/Kestra.vst3)
  endif()
  kestra_package_folder(${skins_folder} Kestra/Kestra.vst3/Contents/Resources/KestraSkins
    kestra_skins ${skin_sources})
  kestra_package_text(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt Kestra/README.txt)
  kestra_package_text(${PROJECT_SOURCE_DIR}/LICENSE Kestra/LICENSE.txt)
else()
  set(package_root ${KESTRA_PACKAGE_NAME})
  kestra_package_binary(Kestra ${package_root}/Kestra.so)
  kestra_package_binary(KestraClap ${package_root}/Kestra.clap)
  kestra_package_binary(kestra-render ${package_root}/kestra-render)
  kestra_package_folder(${skins_folder} ${package_root}/KestraSkins kestra_skins ${skin_sources})
  kestra_package_binary(Kestra_vst3
    ${package_root}/Kestra.vst3/Contents/${CMAKE_SYSTEM_PROCESSOR}-linux/Kestra.so)
  kestra_package_folder(${skins_folder} ${package_root}/Kestra.vst3/Contents/Resources/KestraSkins
    kestra_skins ${skin_sources})
  # The LV2 bundle: its two modules, its data files and its skins.
  kestra_package_binary(KestraLv2 ${package_root}/Kestra.lv2/${KESTRA_LV2_DSP_NAME})
  kestra_package_binary(KestraLv2Ui ${package_root}/Kestra.lv2/${KESTRA_LV2_UI_NAME})
  foreach(data_file ${KESTRA_LV2_DATA_FILES})
    get_filename_component(data_name ${data_file} NAME)
    kestra_package_file(${data_file} ${package_root}/Kestra.lv2/${data_name} kestra_lv2_bundle)
  endforeach()
  kestra_package_folder(${skins_folder} ${package_root}/Kestra.lv2/KestraSkins kestra_skins
    ${skin_sources})
  kestra_package_text(${PROJECT_SOURCE_DIR}/packaging/README-linux.txt ${package_root}/README)
  kestra_package_text(${PROJECT_SOURCE_DIR}/LICENSE ${package_root}/LICENSE)
endif()

if(package_format STREQUAL zip)
  set(KESTRA_PACKAGE_FILE ${PROJECT_BINARY_DIR}/${KESTRA_PACKAGE_NAME}.zip)
else()
  set(KESTRA_PACKAGE_FILE ${PROJECT_BINARY_DIR}/${KESTRA_PACKAGE_NAME}.tar.gz)
endif()

# The list above as a script for MakePackage.cmake, with the binaries' paths filled in.
file(GENERATE OUTPUT ${release_dir}/contents.cmake CONTENT "${package_lines}")
add_custom_command(OUTPUT ${KESTRA_PACKAGE_FILE}
  COMMAND ${CMAKE_COMMAND} -DCONTENTS=${release_dir}/contents.cmake
          -DSTAGE=${release_dir}/stage -DDEBUG_DIR=${release_dir}/debug -DROOT=${package_root}
          -DARCHIVE=${KESTRA_PACKAGE_FILE} -DFORMAT=${package_format}
          -DOBJCOPY=${CMAKE_OBJCOPY} -P ${PROJECT_SOURCE_DIR}/cmake/MakePackage.cmake
  DEPENDS ${package_depends} ${release_dir}/contents.cmake
          ${PROJECT_SOURCE_DIR}/cmake/MakePackage.cmake
  COMMENT "Packing ${KESTRA_PACKAGE_NAME}"
  VERBATIM)
add_custom_target(package ALL DEPENDS ${KESTRA_PACKAGE_FILE})

# Unpacks the package into an empty folder and loads the plug-in from there: through VSTPluginMain,
# which Linux and 64-bit Windows hosts look for first, or main, the 32-bit DLL's one export.
set(package_entry VSTPluginMain)
if(KESTRA_PACKAGE_PLATFORM STREQUAL win32)
  set(package_entry main)
endif()
# Paths of this machine that no packaged file may hold: the source and build folders and the
# builder's home.
set(build_paths "${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}")
if(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "/")
  string(APPEND build_paths " $ENV{HOME}")
endif()
add_test(NAME release_package
  COMMAND ${CMAKE_COMMAND} -E env "KESTRA_BUILD_PATHS=${build_paths}"
          sh ${PROJECT_SOURCE_DIR}/tests/package/check-package.sh ${KESTRA_PACKAGE_FILE}
          ${skins_folder} ${CMAKE_OBJDUMP} $<TARGET_FILE:kestra_package_probe> ${package_entry}
          ${package_files} -- ${CMAKE_CROSSCOMPILING_EMULATOR})

# The Linux package as a new user meets it: another user, a fresh home, every command of its
# README (tests/package/check-new-user.sh).
# And every shell command the README, the manual and the skin guide show, run as written in a
# scratch home (tests/docs/check-doc-commands.sh); the manual installs from this package.
if(NOT WIN32)
  add_test(NAME release_package_new_user
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/package/check-new-user.sh ${KESTRA_PACKAGE_FILE})
  add_test(NAME docs_commands
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/docs/check-doc-commands.sh ${PROJECT_SOURCE_DIR}
            ${PROJECT_BINARY_DIR} ${KESTRA_PACKAGE_FILE})
endif()
