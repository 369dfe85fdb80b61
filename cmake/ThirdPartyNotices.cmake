# cmake -DLIST=FILE -DOUT=FILE [-DQT_NOTICES=DIR] -P ThirdPartyNotices.cmake:
# the third-party notices of a release, made from the list FILE (a CMake file
# of notice() calls, one per component) and the licence texts of Debian's
# packages: each component's copyright file, the Debian source package it was
# built from with its version (those installed here from dpkg, Qt's from the
# versions its Windows build wrote into QT_NOTICES), and at the end each
# licence text that a copyright file names only by its path on a Debian system
# (/usr/share/common-licenses/GPL-3), which a Windows user does not have.
set(rule "========================================================================")
set(thin "------------------------------------------------------------------------")
set(text "")
set(referred "")

# The source package and version of an installed binary package.
function(korvan_source_of package out)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" ${package}
                  OUTPUT_VARIABLE source RESULT_VARIABLE failed)
  if(failed OR source STREQUAL "")
    message(FATAL_ERROR "notices: ${package} is not installed")
  endif()
  set(${out} ${source} PARENT_SCOPE)
endfunction()

# notice(TITLE text ABOUT text [PACKAGES installed...] [QT_SOURCES module...]
#        [TEXTS file...])
function(notice)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TITLE;ABOUT" "PACKAGES;QT_SOURCES;TEXTS")
  set(sources "")
  foreach(package IN LISTS arg_PACKAGES)
    korvan_source_of(${package} source)
    list(APPEND sources "${source}")
  endforeach()
  foreach(module IN LISTS arg_QT_SOURCES)
    file(STRINGS ${QT_NOTICES}/${module}.version version LIMIT_COUNT 1)
    list(APPEND sources "${module} ${version}")
  endforeach()
  list(REMOVE_DUPLICATES sources)
  set(section "${rule}\n${arg_TITLE}\n${rule}\n\n${arg_ABOUT}\n")
  if(sources)
    string(APPEND section "\nBuilt from Debian's source packages (apt-get source NAME=VERSION):\n")
    foreach(source IN LISTS sources)
      string(REPLACE " " " version " source_words "${source}")
      string(APPEND section "  ${source_words}\n")
    endforeach()
  endif()
  foreach(path IN LISTS arg_TEXTS)
    file(READ ${path} content)
    get_filename_component(name ${path} NAME)
    string(APPEND section "\n${thin}\n${name}\n${thin}\n\n${content}")
    string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9]" refs "${content}")
    list(APPEND referred ${refs})
  endforeach()
  set(text "${text}${section}\n" PARENT_SCOPE)
  set(referred "${referred}" PARENT_SCOPE)
endfunction()

include(${LIST})

# A name that is a link to another (GPL to GPL-3) is given once, by the other.
set(texts "")
foreach(path IN LISTS referred)
  if(EXISTS ${path})
    file(REAL_PATH ${path} path)
  endif()
  list(APPEND texts ${path})
endforeach()
set(referred ${texts})
list(REMOVE_DUPLICATES referred)
list(SORT referred)
if(referred)
  string(APPEND text "${rule}\nThe licence texts named above by their place on a Debian system\n${rule}\n")
  foreach(path IN LISTS referred)
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "notices: a copyright file names ${path}, which is not here")
    endif()
    file(READ ${path} content)
    string(APPEND text "\n${thin}\n${path}\n${thin}\n\n${content}")
  endforeach()
endif()
file(WRITE ${OUT} "${NOTICES_HEADER}${text}")
