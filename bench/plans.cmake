# Two or more transform plans files' plans side by side (a plain program, no Google Benchmark).
add_executable(plans_bench ${CMAKE_CURRENT_LIST_DIR}/plans_bench.cpp)
mv_warnings(plans_bench)
target_link_libraries(plans_bench PRIVATE Numvex)
set_target_properties(plans_bench PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench"
  BUILD_RPATH "${MV_DIST_DIR}"
  BUILD_WITH_INSTALL_RPATH OFF)
