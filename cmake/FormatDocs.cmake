# korvan-convert's man page, assembled at build time from data/man/korvan-convert.1.in
# and each format's format.man in its folder (cmake/assemble_man_page.cmake),
# so that a new format brings its paragraph and needs no edit of the page.
# KORVAN_CONVERT_MAN_PAGE is the page made; the target korvan_convert_man_page
# makes it, for what installs, converts or tests it.
set(KORVAN_CONVERT_MAN_PAGE ${PROJECT_BINARY_DIR}/man/korvan-convert.1)
set(korvan_formats_dir ${PROJECT_SOURCE_DIR}/export/formats)
file(GLOB korvan_format_pages CONFIGURE_DEPENDS ${korvan_formats_dir}/*/format.man)
file(GLOB korvan_format_headers CONFIGURE_DEPENDS ${korvan_formats_dir}/*/*.hpp)
# A folder taken away leaves every other input as old as the page: the list
# of the paragraphs, rewritten only when it changes, makes the page again.
list(JOIN korvan_format_pages "\n" korvan_format_list)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/man/format-pages.txt CONTENT "${korvan_format_list}\n")
add_custom_command(OUTPUT ${KORVAN_CONVERT_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/data/man/korvan-convert.1.in
          -DOUT=${KORVAN_CONVERT_MAN_PAGE} -DFORMATS=${korvan_formats_dir}
          -DTABLE=${korvan_formats_dir}/output_format.cpp
          -P ${PROJECT_SOURCE_DIR}/cmake/assemble_man_page.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/data/man/korvan-convert.1.in ${korvan_format_pages}
          ${PROJECT_BINARY_DIR}/man/format-pages.txt
          ${korvan_format_headers} ${korvan_formats_dir}/output_format.cpp
          ${PROJECT_SOURCE_DIR}/cmake/assemble_man_page.cmake
  COMMENT "Assembling the man page korvan-convert.1"
  VERBATIM)
add_custom_target(korvan_convert_man_page ALL DEPENDS ${KORVAN_CONVERT_MAN_PAGE})
