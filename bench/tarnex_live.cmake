# The whole program resting on three simulated boards with its Qt view offscreen: a program of its
# own (phases of seconds, not Google Benchmark iterations).
if(TARGET PlatformUiQt)
  add_executable(tarnex_live_bench ${CMAKE_CURRENT_LIST_DIR}/tarnex_live_bench.cpp)
  mv_warnings(tarnex_live_bench)
  target_link_libraries(tarnex_live_bench PRIVATE TarnexWhole BoardSim PlatformUiQt)
  target_compile_definitions(tarnex_live_bench PRIVATE MV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(tarnex_live_bench PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench"
    BUILD_RPATH "${MV_DIST_DIR}"
    BUILD_WITH_INSTALL_RPATH OFF)
  add_dependencies(tarnex_live_bench Plovkit Linkvex)
endif()
