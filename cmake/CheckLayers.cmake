# Fails when a source of a layer includes a header of a layer it may not use.
#
#   cmake -DSOURCE_DIR=DIR -DLAYERS=TABLE [-DSTAMP=FILE] -P CheckLayers.cmake
#
# TABLE has one line per layer, "folder: allowed-folder ...", as
# cmake/Layers.cmake writes it. Every "folder/File.h" included by a file of
# a layer must lie in that layer or in one it may use; headers of folders
# that are no layer (the system's, the tests') are not checked. On success
# the STAMP file is touched.

cmake_minimum_required(VERSION 3.25)

file(STRINGS ${LAYERS} table)
set(layers "")
foreach(line ${table})
  if(line MATCHES "^([^:]+):(.*)$")
    set(folder ${CMAKE_MATCH_1})
    string(STRIP "${CMAKE_MATCH_2}" allowed)
    string(REPLACE " " ";" allowed "${allowed}")
    list(APPEND layers ${folder})
    set(allowed_${folder} ${folder} ${allowed})
  endif()
endforeach()

set(faults "")
foreach(folder ${layers})
  file(GLOB sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  list(SORT sources)
  foreach(source ${sources})
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        continue()
      endif()
      set(header ${CMAKE_MATCH_1})
      get_filename_component(header_folder ${header} DIRECTORY)
      if(header_folder IN_LIST layers AND NOT header_folder IN_LIST allowed_${folder})
        list(JOIN allowed_${folder} ", " may)
        string(APPEND faults "${source}: includes \"${header}\" of the layer "
          "${header_folder}/, which ${folder}/ may not use (it may use ${may})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(NOTICE "${faults}")
  message(FATAL_ERROR "Includes go against the layers: see docs/architecture.md for the order")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
