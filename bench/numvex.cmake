find_package(PkgConfig REQUIRED)
pkg_check_modules(NUMVEX_BENCH_FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(NUMVEX_BENCH_FFTW3 REQUIRED IMPORTED_TARGET fftw3)
mv_bench(numvex_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/numvex_bench.cpp
  LIBS Numvex PkgConfig::NUMVEX_BENCH_FFTW3F PkgConfig::NUMVEX_BENCH_FFTW3)
