# The header and raw explorer: opening a large file and drawing its first page offscreen.
if(TARGET PlatformUiQt)
  mv_bench(hexview_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/hexview_bench.cpp LIBS PlovkitCoreWhole PlatformUiQt Qt6::Widgets)
endif()
