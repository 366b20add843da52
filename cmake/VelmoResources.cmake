# Every file under qml/ is compiled into the resources under ":/" with its
# path below qml/ (qml/Velmo/GUI/Button.qml -> :/Velmo/GUI/Button.qml).
# Fonts come from Debian font packages at build time; cmake/fonts.cmake maps
# each resource name to the installed file that provides it.
include(${CMAKE_CURRENT_LIST_DIR}/fonts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/icons.cmake)

function(velmo_add_resources target)
  set(qmlroot ${PROJECT_SOURCE_DIR}/qml)
  file(GLOB_RECURSE qmlfiles CONFIGURE_DEPENDS RELATIVE ${qmlroot} ${qmlroot}/*)
  set(qrc "<RCC>\n  <qresource prefix=\"/\">\n")
  set(deps "")
  foreach(f IN LISTS qmlfiles)
    if(f MATCHES "(^|/)\\.|~$")
      continue()
    endif()
    string(APPEND qrc "    <file alias=\"${f}\">${qmlroot}/${f}</file>\n")
    list(APPEND deps ${qmlroot}/${f})
  endforeach()
  # The editor canvas lives with the editor library; the native side copies
  # it into projects from the pages' folder.
  if(EXISTS ${qmlroot}/Velmo/Editor/Editor.qml AND NOT EXISTS ${qmlroot}/Velmo/Brontelle/Editor.qml)
    string(APPEND qrc "    <file alias=\"Velmo/Brontelle/Editor.qml\">${qmlroot}/Velmo/Editor/Editor.qml</file>\n")
  endif()
  foreach(entry IN LISTS VELMO_FONT_RESOURCES VELMO_ICON_RESOURCES)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 alias)
    list(GET pair 1 file)
    if(EXISTS "${file}")
      string(APPEND qrc "    <file alias=\"${alias}\">${file}</file>\n")
      list(APPEND deps ${file})
    else()
      message(WARNING "file ${file} for ${alias} is missing; install the package that provides it")
    endif()
  endforeach()
  string(APPEND qrc "  </qresource>\n</RCC>\n")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/velmo_resources.qrc)
  file(GENERATE OUTPUT ${out} CONTENT "${qrc}")
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_velmo_resources.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt5::rcc --name velmo_resources --output ${cpp} ${out}
    DEPENDS ${out} ${deps}
    VERBATIM)
  target_sources(${target} PRIVATE ${cpp})
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt
# (one folder per area under tests/ and bench/).
macro(velmo_add_area_folders)
  file(GLOB _velmo_areas LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_velmo_dir IN LISTS _velmo_areas)
    if(IS_DIRECTORY ${_velmo_dir} AND EXISTS ${_velmo_dir}/CMakeLists.txt)
      add_subdirectory(${_velmo_dir})
    endif()
  endforeach()
endmacro()
