# Run by CPack on its staging folder before it builds the package: strips the
# programs as Debian's own packaging does, debugging symbols and the compiler's
# .comment and .note sections, which nothing reads at run time.
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
if(NOT programs)
  message(FATAL_ERROR "StripPackaged: no programs under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  execute_process(
    COMMAND "${CPACK_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "StripPackaged: cannot strip ${program}")
  endif()
endforeach()
