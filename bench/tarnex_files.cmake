mv_bench(tarnex_files_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tarnex_files_bench.cpp LIBS TarnexWhole BoardSim)
add_dependencies(tarnex_files_bench Plovkit Linkvex)
