mv_bench(tarnex_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tarnex_bench.cpp LIBS TarnexWhole BoardSim PlatformUiQt)
target_include_directories(tarnex_bench PRIVATE "${PROJECT_SOURCE_DIR}/trxthrmgmt")
add_dependencies(tarnex_bench Plovkit Linkvex)
