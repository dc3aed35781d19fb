# The Windows package: a folder "Kestra" holding Kestra.dll and KestraSkins side by side, the
# layout a host's plug-in folder needs, and the same folder as build/<preset>/Kestra-win32.zip.
# Built with every Windows build; the windows_package test checks what the zip holds.
if(WIN32 AND TARGET Kestra AND TARGET kestra_skins)
  set(package_root ${PROJECT_BINARY_DIR}/package-zip)
  set(KESTRA_PACKAGE_ZIP ${PROJECT_BINARY_DIR}/Kestra-win32.zip)
  add_custom_command(OUTPUT ${KESTRA_PACKAGE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${package_root}/Kestra
    COMMAND ${CMAKE_COMMAND} -E make_directory ${package_root}/Kestra
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Kestra> ${package_root}/Kestra
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_BINARY_DIR}/plugin/KestraSkins
            ${package_root}/Kestra/KestraSkins
    COMMAND ${CMAKE_COMMAND} -E rm -f ${KESTRA_PACKAGE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E chdir ${package_root}
            ${CMAKE_COMMAND} -E tar cf ${KESTRA_PACKAGE_ZIP} --format=zip Kestra
    DEPENDS Kestra kestra_skins $<TARGET_FILE:Kestra>
    COMMENT "Packing Kestra.dll and KestraSkins into ${KESTRA_PACKAGE_ZIP}"
    VERBATIM)
  add_custom_target(kestra_package ALL DEPENDS ${KESTRA_PACKAGE_ZIP})

  add_test(NAME windows_package
    COMMAND ${CMAKE_COMMAND} -DZIP=${KESTRA_PACKAGE_ZIP}
            -DSKINS_DIR=${PROJECT_BINARY_DIR}/plugin/KestraSkins
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckPackage.cmake)
endif()
