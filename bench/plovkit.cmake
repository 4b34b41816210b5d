mv_bench(plovkit_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/plovkit_bench.cpp
  LIBS PlovkitCoreWhole BoardSim)
