# The rooms' check tried on a small project (fixture/): each case adds one
# line to one of its files, builds, and expects the build to pass or to fail
# with the words that say why. Run by CTest (cmake -P):
#
#   -DKORVAN_ROOMS_MODULE= cmake/Rooms.cmake
#   -DFIXTURE=             the small project
#   -DWORK=                a folder of the build tree to build it in
#   -DGENERATOR= -DCXX=    as the project's build
cmake_minimum_required(VERSION 3.25)

# name | file | line added | "builds", or the words of the failure (a regex)
set(cases
  "as it is||| builds"
  "a room includes a room that links it|base/base.cpp|#include \"middle/middle.hpp\"|base/base.cpp: #include \"middle/middle.hpp\": middle/ is no room that base links"
  "a header includes a room it does not link|base/base.hpp|#include \"side/side.hpp\"|base/base.hpp: #include \"side/side.hpp\": side/ is no room that base links"
  "a room includes what a room it links links PRIVATE|top/top.cpp|#include \"side/side.hpp\"|top/top.cpp: #include \"side/side.hpp\": side/ is no room that top links"
  "a room includes what a room it links links PUBLIC|top/top.cpp|#include \"base/base.hpp\"| builds"
  "a room includes a file of no room|side/side.cpp|#include \"tools/tool.hpp\"|side/side.cpp: #include \"tools/tool.hpp\": a file of no room"
  "a link that comes round again|base/CMakeLists.txt|target_link_libraries(base PUBLIC middle)|The rooms form a cycle: base -> middle -> base"
)

set(source ${WORK}/source)
set(build ${WORK}/build)
file(REMOVE_RECURSE ${WORK})
file(COPY ${FIXTURE}/ DESTINATION ${source})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
          -DKORVAN_ROOMS_MODULE=${KORVAN_ROOMS_MODULE}
  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "The fixture does not configure:\n${output}")
endif()

set(wrong "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 line)
  list(GET fields 3 expected)
  if(file)
    file(READ ${source}/${file} original)
    file(APPEND ${source}/${file} "${line}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}
                  RESULT_VARIABLE built OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(file)
    file(WRITE ${source}/${file} "${original}")
  endif()
  # The check's words may be wrapped by CMake's message.
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
  if(expected STREQUAL " builds")
    if(NOT built EQUAL 0)
      list(APPEND wrong "${name}: the build failed\n${output}")
    endif()
  elseif(built EQUAL 0)
    list(APPEND wrong "${name}: the build passed")
  elseif(NOT flat MATCHES "${expected}")
    list(APPEND wrong "${name}: the build failed without \"${expected}\"\n${output}")
  endif()
endforeach()

# Every file as it was: the build passes again.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}
                RESULT_VARIABLE built OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT built EQUAL 0)
  list(APPEND wrong "every file as it was: the build failed\n${output}")
endif()

if(wrong)
  string(REPLACE ";" "\n" text "${wrong}")
  message(FATAL_ERROR "${text}")
endif()
