# Run by the build (cmake -P, see Rooms.cmake) for one room: every
# #include "..." of each of its files that names a file of the project must
# name one of the rooms the file's target links. Includes of files beside the
# including one and of files the build makes are left alone, and so are, in a
# header no target of this build lists, those of folders that are no room of
# this build (a part it leaves out).
#
#   -DKORVAN_ROOM_DATA=  the room's files and what each may include
#   -DKORVAN_SOURCE_DIR= the source tree
#   -DKORVAN_STAMP=      touched when every include is allowed
cmake_minimum_required(VERSION 3.25)
include(${KORVAN_ROOM_DATA})

set(failures "")
if(KORVAN_FILES GREATER 0)
  math(EXPR last "${KORVAN_FILES} - 1")
  foreach(i RANGE ${last})
    set(file ${KORVAN_FILE_${i}})
    set(allowed ${KORVAN_ALLOWED_${i}})
    get_filename_component(here ${file} DIRECTORY)
    file(STRINGS ${KORVAN_SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
      if(NOT EXISTS ${KORVAN_SOURCE_DIR}/${included} OR EXISTS ${KORVAN_SOURCE_DIR}/${here}/${included})
        continue()  # beside the file, or made by the build
      endif()
      # The room of the longest folder holding it.
      set(room "")
      set(room_length 0)
      foreach(folder IN LISTS KORVAN_ROOM_FOLDERS)
        string(LENGTH "${folder}" length)
        string(FIND "${included}" "${folder}/" at)
        if(at EQUAL 0 AND length GREATER room_length)
          set(room ${folder})
          set(room_length ${length})
        endif()
      endforeach()
      if(room STREQUAL "" AND NOT KORVAN_COMPILED_${i})
        continue()
      elseif(room STREQUAL "")
        list(APPEND failures "${file}: #include \"${included}\": a file of no room")
      elseif(NOT room IN_LIST allowed)
        string(REPLACE ";" "/, " links "${allowed}/")
        string(REPLACE ";" ", " targets "${KORVAN_TARGETS_${i}}")
        list(APPEND failures
             "${file}: #include \"${included}\": ${room}/ is no room that ${targets} links (it may include ${links})")
      endif()
    endforeach()
  endforeach()
endif()

if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "Includes across the rooms' arrows (cmake/Rooms.cmake):\n  ${text}")
endif()
file(TOUCH ${KORVAN_STAMP})
