find_package(PkgConfig REQUIRED)
pkg_check_modules(QUEN_BENCH_FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
mv_bench(quen_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/quen_bench.cpp
  LIBS Quen QuenShared BoardSim RawFrameLayout Numvex PkgConfig::QUEN_BENCH_FFTW3F)
