# The preview of a record's events as a chart, with its window; korvan-convert
# plot draws the same chart into a PNG.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Charts)

add_library(korvan_preview STATIC
  ${CMAKE_CURRENT_LIST_DIR}/preview_chart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_chart.hpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_window.hpp
)
set_target_properties(korvan_preview PROPERTIES AUTOMOC ON)
target_include_directories(korvan_preview PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(korvan_preview PUBLIC korvan_export Qt6::Widgets Qt6::Charts)
korvan_warnings(korvan_preview)

add_subdirectory(${PROJECT_SOURCE_DIR}/tests/preview ${PROJECT_BINARY_DIR}/tests/preview)
