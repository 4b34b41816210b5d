# Protocol core: global state, result codes, request packets, handshake, confirmation,
# parameter array, connect, USB read and reset, trace macros.
set(PLOVKIT_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sdk_trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Globalvariables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/R4O3_GlobalVars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/R4b4_globalvars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_transfers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_legacy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fair_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_exchanges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_old_exchanges.cpp)
