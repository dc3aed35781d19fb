# SPDX-License-Identifier: MIT
# Every picture the user manual and the skin guide show exists, as the build made it and as kept
# in docs/images for reading the documents in the repository, and is a PNG file.
#   cmake -DDOCS=<source docs folder> -DBUILT=<build docs folder> -P CheckDocPictures.cmake
set(count 0)
foreach(document manual.md skins.md)
  file(READ ${DOCS}/${document} text)
  # Square brackets group list items in CMake: match from the parenthesis on.
  string(REGEX MATCHALL "\\(images/[^)]+\\.png\\)" links "${text}")
  if(NOT links)
    message(FATAL_ERROR "${document} shows no pictures")
  endif()
  foreach(link ${links})
    string(REGEX REPLACE "^\\((.*)\\)$" "\\1" picture "${link}")
    foreach(folder ${BUILT} ${DOCS})
      set(file ${folder}/${picture})
      if(NOT EXISTS ${file})
        message(FATAL_ERROR "${document} shows ${picture}, which is missing from ${folder}")
      endif()
      file(READ ${file} signature LIMIT 8 HEX)
      if(NOT signature STREQUAL "89504e470d0a1a0a")
        message(FATAL_ERROR "${file} is not a PNG picture")
      endif()
    endforeach()
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()
message(STATUS "${count} pictures present")
