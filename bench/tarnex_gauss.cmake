mv_bench(tarnex_gauss_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tarnex_gauss_bench.cpp LIBS TarnexWhole)
