# velmo_area(<area> SOURCES <files...> [PUBLIC <libs...>] [PRIVATE <libs...>])
#   One static library per area, named after its folder. Its include path
#   holds only its own folder (seen as "<area>/...") and what it links, so
#   an include of an area it does not link does not compile.
function(velmo_area area)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${area} STATIC ${A_SOURCES})
  set(inc ${PROJECT_BINARY_DIR}/areas/${area})
  file(MAKE_DIRECTORY ${inc})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${inc}/${area} SYMBOLIC)
  target_include_directories(${area} PUBLIC ${inc})
  target_compile_definitions(${area} PUBLIC QT_DEPRECATED_WARNINGS)
  target_link_libraries(${area} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
endfunction()
