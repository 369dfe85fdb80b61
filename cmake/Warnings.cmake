# The full warning set for the project's own targets. Warnings become errors
# only where asked for (-DCMAKE_COMPILE_WARNING_AS_ERROR=ON, as scripts/test
# does), never in a packager's or user's own build.
function(korvan_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wsign-conversion -Wold-style-cast -Wnon-virtual-dtor)
endfunction()
