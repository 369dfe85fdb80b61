# korvan_windows_resources(TARGET DESCRIPTION TEXT IDENTITY NAME [SETTINGS XML]):
# the .exe's resources, built by windres: the program icon, drawn from its SVG
# into an .ico by Debian's rsvg-convert and icotool, the manifest
# (data/windows/program.manifest.in; SETTINGS are further windowsSettings) and
# the version (data/windows/program.rc.in). The .ico's path becomes the target's
# property KORVAN_ICON.
function(korvan_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION;IDENTITY;SETTINGS" "")
  enable_language(RC)
  find_program(KORVAN_RSVG_CONVERT rsvg-convert REQUIRED)
  find_program(KORVAN_ICOTOOL icotool REQUIRED)
  set(templates ${PROJECT_SOURCE_DIR}/data/windows)
  set(svg ${PROJECT_SOURCE_DIR}/data/icons/korvan-file-converter.svg)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(KORVAN_ICON ${folder}/${target}.ico)
  set(draw)
  set(pngs)
  foreach(side 16 20 24 32 40 48 64 256)
    set(png ${folder}/${side}.png)
    list(APPEND draw COMMAND ${KORVAN_RSVG_CONVERT} -w ${side} -h ${side} -o ${png} ${svg})
    # The largest kept as PNG inside the .ico, as Windows stores it.
    if(side EQUAL 256)
      list(APPEND pngs --raw=${png})
    else()
      list(APPEND pngs ${png})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${KORVAN_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    ${draw}
    COMMAND ${KORVAN_ICOTOOL} -c -o ${KORVAN_ICON} ${pngs}
    DEPENDS ${svg}
    VERBATIM)
  set(KORVAN_RC_NAME ${target})
  set(KORVAN_RC_DESCRIPTION ${arg_DESCRIPTION})
  set(KORVAN_RC_IDENTITY ${arg_IDENTITY})
  set(KORVAN_RC_SETTINGS "${arg_SETTINGS}")
  set(KORVAN_MANIFEST ${folder}/${target}.manifest)
  configure_file(${templates}/program.manifest.in ${KORVAN_MANIFEST} @ONLY)
  configure_file(${templates}/program.rc.in ${folder}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${folder}/${target}.rc)
  set_source_files_properties(${folder}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${KORVAN_ICON};${KORVAN_MANIFEST}")
  # The installer takes the same icon for itself and the recordings.
  set_target_properties(${target} PROPERTIES KORVAN_ICON ${KORVAN_ICON})
endfunction()
