# The units of the main program's library, which the program and its tests link.
set(TARNEX_LIB_SOURCES
  ut_trx.cpp
  h_pavo.cpp
  u_probes.cpp
  uc_vex.cpp
  uc_vexdata.cpp
  uc_vexdatacalc.cpp
  u_messen.cpp
  uc_trx.cpp
  uc_db.cpp
  u_blockfile.cpp
  uf_def.cpp
  uf_message.cpp
  uf_main.cpp
  uf_settings.cpp
  ufr_inputvalue.cpp)
