# The program's folders are layers: each is one static library that links
# only the layers it names below it, and whose sources may include only the
# headers of those layers (and of the layers they name, all the way down).
#
#   tarven_layer(FOLDER [USES LAYER...] [LINKS LIBRARY...] [EXCLUDE FILE...])
#
# makes the library tarven_<last part of FOLDER> from FOLDER/*.cpp (not its
# subfolders: a subfolder is a layer of its own), linked PUBLIC to the layers
# in USES and to LINKS. EXCLUDE leaves sources out (a program's main).
#
# Include paths alone cannot keep the layers apart, since every header is
# included by its path from the source root. So tarven_check_layers() adds a
# step that every layer library waits for: it reads each #include of every
# layer's sources and fails the build at the first upward or sideways one
# (cmake/CheckLayers.cmake).

set_property(GLOBAL PROPERTY TARVEN_LAYERS "")

function(tarven_layer_target folder out)
  get_filename_component(name ${folder} NAME)
  set(${out} tarven_${name} PARENT_SCOPE)
endfunction()

function(tarven_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;LINKS;EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(excluded ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${excluded})
  endforeach()
  tarven_layer_target(${folder} target)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  foreach(used ${arg_USES})
    tarven_layer_target(${used} used_target)
    if(NOT TARGET ${used_target})
      message(FATAL_ERROR "layer ${folder} uses ${used}, which is not declared before it")
    endif()
    target_link_libraries(${target} PUBLIC ${used_target})
  endforeach()
  target_link_libraries(${target} PUBLIC ${arg_LINKS})
  string(REPLACE ";" "," uses "${arg_USES}")
  set_property(GLOBAL APPEND PROPERTY TARVEN_LAYERS "${folder}=${uses}")
endfunction()

# Writes the table of layers with everything each may include, and makes
# every layer library wait for the check of the includes.
function(tarven_check_layers)
  get_property(layers GLOBAL PROPERTY TARVEN_LAYERS)
  set(table "")
  set(files ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  foreach(entry ${layers})
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 folder)
    # Everything below: the layers named, and what they may use in turn.
    set(allowed "")
    set(pending "")
    list(LENGTH parts n)
    if(n GREATER 1)
      list(GET parts 1 pending)
      string(REPLACE "," ";" pending "${pending}")
    endif()
    while(pending)
      list(POP_FRONT pending next)
      if(NOT next IN_LIST allowed)
        list(APPEND allowed ${next})
        foreach(other ${layers})
          if(other MATCHES "^${next}=(.*)$")
            string(REPLACE "," ";" more "${CMAKE_MATCH_1}")
            list(APPEND pending ${more})
          endif()
        endforeach()
      endif()
    endwhile()
    list(SORT allowed)
    string(REPLACE ";" " " allowed "${allowed}")
    string(APPEND table "${folder}: ${allowed}\n")
    file(GLOB layer_files CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND files ${layer_files})
  endforeach()
  set(table_file ${CMAKE_BINARY_DIR}/layers.txt)
  file(CONFIGURE OUTPUT ${table_file} CONTENT "${table}")
  set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DLAYERS=${table_file}
      -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${files} ${table_file}
    COMMENT "Checking that every #include goes down the layers"
    VERBATIM)
  add_custom_target(check_layers DEPENDS ${stamp})
  foreach(entry ${layers})
    string(REGEX REPLACE "=.*" "" folder "${entry}")
    tarven_layer_target(${folder} target)
    add_dependencies(${target} check_layers)
  endforeach()
endfunction()
