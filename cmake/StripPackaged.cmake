# Run by CPack on its staging folder before it builds the package: strips the
# programs, and korvan-convert's modules (plot and report's, the workbook's),
# as Debian's own packaging does: debugging symbols and the compiler's .comment
# and .note sections, which nothing reads at run time; of the modules, every
# symbol that their loading does not need (--strip-unneeded).
function(strip_packaged file)
  execute_process(
    COMMAND "${CPACK_STRIP}" ${ARGN} --remove-section=.comment --remove-section=.note "${file}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "StripPackaged: cannot strip ${file}")
  endif()
endfunction()

file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
if(NOT programs)
  message(FATAL_ERROR "StripPackaged: no programs under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  strip_packaged("${program}")
endforeach()
# The package's shared objects are the modules.
file(GLOB_RECURSE modules LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.so")
foreach(module IN LISTS modules)
  strip_packaged("${module}" --strip-unneeded)
endforeach()
