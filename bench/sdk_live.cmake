# The service window's live scopes on three simulated boards with the Qt view offscreen, once per
# SDK build: programs of their own (seconds of wall time, not Google Benchmark iterations).
if(TARGET PlatformUiQt)
  foreach(_build plovkit plovset)
    if(_build STREQUAL "plovkit")
      set(_core PlovkitCoreWhole)
    else()
      set(_core PlovsetCoreWhole)
    endif()
    add_executable(${_build}_live_bench ${CMAKE_CURRENT_LIST_DIR}/sdk_live_bench.cpp)
    mv_warnings(${_build}_live_bench)
    target_link_libraries(${_build}_live_bench PRIVATE ${_core} BoardSim PlatformUiQt)
    set_target_properties(${_build}_live_bench PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench"
      BUILD_RPATH "${MV_DIST_DIR}"
      BUILD_WITH_INSTALL_RPATH OFF)
  endforeach()
endif()
