find_package(PkgConfig REQUIRED)
pkg_check_modules(BD_BENCH_FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
mv_bench(bubdetector_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bubdetector_bench.cpp
  LIBS BubDetectorFilters BubDetector BoardSim Numvex PkgConfig::BD_BENCH_FFTW3F)
