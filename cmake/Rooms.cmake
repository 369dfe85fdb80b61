# Rooms by subject, arrows the build enforces. Each room is a folder and the
# library built from it (korvan_room). A file of a room may include the headers
# of its own room and of the rooms its target links: directly, or through what
# those link PUBLIC, as CMake passes usage requirements on. target_link_libraries
# is the one truth of the arrows: korvan_check_rooms derives from it what each
# file may include, and a check run before the room's files compile
# (check_room_includes.cmake) fails the build on any other include of the
# project's. The rooms may form no cycle.

set(KORVAN_ROOMS_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_room_includes.cmake)

# korvan_room(<target>): <target> is the library of the current folder's room.
# A folder below it that is a room of its own holds that room's files.
function(korvan_room target)
  set_property(GLOBAL APPEND PROPERTY KORVAN_ROOMS ${target})
  set_property(GLOBAL PROPERTY KORVAN_ROOM_FOLDER_${target} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# The targets of a link list that are the project's own: plain names, and the
# names in $<LINK_ONLY:...> where `link_only` is set (a PRIVATE dependency of a
# static library, linked but not used); imported targets and files are left out.
function(_korvan_linked_targets out items link_only)
  set(targets "")
  foreach(item IN LISTS items)
    if(item MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
      if(NOT link_only)
        continue()
      endif()
      set(item ${CMAKE_MATCH_1})
    elseif(item MATCHES "^\\$<")
      continue()
    endif()
    if(NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported)
      list(APPEND targets ${item})
    endif()
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# What a target links: what it builds with (LINK_LIBRARIES), or for an
# interface library what it hands on. With `link_only`, also what a static
# library hands on to be linked alone.
function(_korvan_links out target link_only)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(items ${target} LINK_LIBRARIES)
    if(link_only)
      get_target_property(more ${target} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND items ${more})
      endif()
    endif()
  endif()
  if(NOT items)
    set(items "")
  endif()
  _korvan_linked_targets(targets "${items}" ${link_only})
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# A target and what its users get from it: itself and, through its
# INTERFACE_LINK_LIBRARIES (PUBLIC and INTERFACE), what it hands on, and so on.
function(_korvan_usage out target)
  set(seen ${target})
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue next)
    get_target_property(items ${next} INTERFACE_LINK_LIBRARIES)
    if(NOT items)
      continue()
    endif()
    _korvan_linked_targets(handed "${items}" FALSE)
    foreach(t IN LISTS handed)
      if(NOT t IN_LIST seen)
        list(APPEND seen ${t})
        list(APPEND queue ${t})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The rooms whose headers a file compiled into `target` may include.
function(_korvan_allowed_rooms out target)
  _korvan_links(direct ${target} FALSE)
  set(reach ${target})
  foreach(d IN LISTS direct)
    _korvan_usage(usage ${d})
    list(APPEND reach ${usage})
  endforeach()
  get_property(rooms GLOBAL PROPERTY KORVAN_ROOMS)
  set(allowed "")
  foreach(t IN LISTS reach)
    if(t IN_LIST rooms AND NOT t IN_LIST allowed)
      list(APPEND allowed ${t})
    endif()
  endforeach()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# Every target defined in a folder and the folders below it.
function(_korvan_all_targets out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _korvan_all_targets(more ${sub})
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The room a path of the source tree lies in: the room of the longest folder
# holding it; empty for none.
function(_korvan_room_of out path)
  get_property(rooms GLOBAL PROPERTY KORVAN_ROOMS)
  set(best "")
  set(best_length 0)
  foreach(room IN LISTS rooms)
    get_property(folder GLOBAL PROPERTY KORVAN_ROOM_FOLDER_${room})
    string(LENGTH "${folder}" length)
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${room})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

# Fails the configuration where the links between the project's targets
# (static libraries may link each other both ways) come round to a room again.
function(_korvan_check_cycles)
  get_property(rooms GLOBAL PROPERTY KORVAN_ROOMS)
  foreach(room IN LISTS rooms)
    # The targets reached from the room, each with the path it was reached by.
    _korvan_links(queue ${room} TRUE)
    set(seen ${queue})
    foreach(t IN LISTS queue)
      set(path_${t} "${room} -> ${t}")
    endforeach()
    while(queue)
      list(POP_FRONT queue next)
      if(next STREQUAL room)
        message(FATAL_ERROR "The rooms form a cycle: ${path_${next}}")
      endif()
      _korvan_links(links ${next} TRUE)
      foreach(t IN LISTS links)
        if(NOT t IN_LIST seen)
          list(APPEND seen ${t})
          list(APPEND queue ${t})
          set(path_${t} "${path_${next}} -> ${t}")
        elseif(t STREQUAL room)
          message(FATAL_ERROR "The rooms form a cycle: ${path_${next}} -> ${t}")
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()

# Called once every target is defined (at the end of the top folder's list):
# for every room a check of its files' includes, run before any of its files
# compiles and as part of every build.
function(korvan_check_rooms)
  _korvan_check_cycles()
  get_property(rooms GLOBAL PROPERTY KORVAN_ROOMS)
  set(room_folders "")
  foreach(room IN LISTS rooms)
    get_property(folder GLOBAL PROPERTY KORVAN_ROOM_FOLDER_${room})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
    list(APPEND room_folders ${relative})
    set(room_name_${room} ${relative})
  endforeach()

  # Which targets compile each file of a room (a file may be built into more
  # than one: the command line's sources go into the program and its module).
  _korvan_all_targets(all_targets ${PROJECT_SOURCE_DIR})
  foreach(target IN LISTS all_targets)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
      _korvan_room_of(room ${source})
      if(room)
        string(MAKE_C_IDENTIFIER "${source}" key)
        list(APPEND compiled_by_${key} ${target})
        list(APPEND room_targets_${room} ${target})
      endif()
    endforeach()
  endforeach()

  foreach(room IN LISTS rooms)
    get_property(folder GLOBAL PROPERTY KORVAN_ROOM_FOLDER_${room})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false
         ${folder}/*.cpp ${folder}/*.hpp ${folder}/*.h ${folder}/*.inc)
    _korvan_allowed_rooms(room_allowed ${room})
    set(data "set(KORVAN_ROOM ${room_name_${room}})\nset(KORVAN_ROOM_FOLDERS \"${room_folders}\")\n")
    set(checked "")
    set(count 0)
    foreach(file IN LISTS files)
      _korvan_room_of(owner ${file})
      if(NOT owner STREQUAL room)
        continue()
      endif()
      string(MAKE_C_IDENTIFIER "${file}" key)
      set(allowed ${room})
      set(compiled FALSE)
      if(DEFINED compiled_by_${key})
        set(compiled TRUE)
        set(by ${compiled_by_${key}})
        list(REMOVE_DUPLICATES by)
        foreach(target IN LISTS by)
          if(NOT DEFINED allowed_by_${target})
            _korvan_allowed_rooms(allowed_by_${target} ${target})
          endif()
          list(APPEND allowed ${allowed_by_${target}})
        endforeach()
      elseif(file MATCHES "\\.cpp$")
        # Another platform's source, or one of a part this build leaves out:
        # checked by the builds that compile it.
        continue()
      else()
        # A header, by the room's library.
        set(by ${room})
        list(APPEND allowed ${room_allowed})
      endif()
      list(REMOVE_DUPLICATES allowed)
      set(names "")
      foreach(t IN LISTS allowed)
        list(APPEND names ${room_name_${t}})
      endforeach()
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
      string(APPEND data "set(KORVAN_FILE_${count} ${relative})\n"
                         "set(KORVAN_TARGETS_${count} \"${by}\")\n"
                         "set(KORVAN_ALLOWED_${count} \"${names}\")\n"
                         "set(KORVAN_COMPILED_${count} ${compiled})\n")
      list(APPEND checked ${file})
      math(EXPR count "${count} + 1")
    endforeach()
    string(APPEND data "set(KORVAN_FILES ${count})\n")

    string(MAKE_C_IDENTIFIER "${room_name_${room}}" name)
    set(data_file ${CMAKE_BINARY_DIR}/rooms/${name}.cmake)
    set(stamp ${CMAKE_BINARY_DIR}/rooms/${name}.checked)
    file(GENERATE OUTPUT ${data_file} CONTENT "${data}")
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DKORVAN_ROOM_DATA=${data_file}
              -DKORVAN_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DKORVAN_STAMP=${stamp}
              -P ${KORVAN_ROOMS_CHECK_SCRIPT}
      DEPENDS ${checked} ${data_file} ${KORVAN_ROOMS_CHECK_SCRIPT}
      COMMENT "Checking the includes of ${room_name_${room}}/"
      VERBATIM)
    add_custom_target(check_room_${name} ALL DEPENDS ${stamp})
    set(dependents ${room} ${room_targets_${room}})
    list(REMOVE_DUPLICATES dependents)
    foreach(target IN LISTS dependents)
      add_dependencies(${target} check_room_${name})
    endforeach()
    list(APPEND checks check_room_${name})
  endforeach()
  add_custom_target(check_rooms DEPENDS ${checks})
endfunction()
