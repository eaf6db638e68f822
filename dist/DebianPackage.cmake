# Run by cpack on the staged package, before the .deb is made: what Debian
# asks of every package beyond the installed files. The manual page
# compressed, the package's changelog, and the copyright file that names the
# licence.
cmake_policy(VERSION 3.25)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")

function(gzip_file path)
  execute_process(COMMAND gzip -9nf "${path}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${path} failed")
  endif()
endfunction()

gzip_file("${root}/share/man/man1/predprey.1")

string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${doc}/changelog.Debian"
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium

  * Package built from the project's sources.

 -- ${CPACK_PACKAGE_CONTACT}  ${date}
")
gzip_file("${doc}/changelog.Debian")

# The machine-readable copyright format: the licence text indented by one
# blank, an empty line written as " .".
file(STRINGS "${CPACK_RESOURCE_FILE_LICENSE}" lines)
list(FILTER lines EXCLUDE REGEX "^(MIT License|Copyright .*)$")
set(text "")
set(started FALSE)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    if(started)
      string(APPEND text " .\n")
    endif()
  else()
    set(started TRUE)
    string(APPEND text " ${line}\n")
  endif()
endforeach()
file(STRINGS "${CPACK_RESOURCE_FILE_LICENSE}" holder REGEX "^Copyright ")
string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" holder "${holder}")
file(WRITE "${doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${holder}
License: Expat
${text}")
