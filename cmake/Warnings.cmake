# The full warning set for the project's own targets. Warnings become errors
# only where asked for (-DCMAKE_COMPILE_WARNING_AS_ERROR=ON, as scripts/test
# does), never in a packager's or user's own build.
function(korvan_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wsign-conversion -Wold-style-cast -Wnon-virtual-dtor)
  # GCC 12 at -O3 (the Windows release) reports an overlapping copy inside
  # libstdc++ for `"text" + std::string(...)`, a known false -Wrestrict: said,
  # but not an error there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
endfunction()
