# The DSK_ exports (plovkit.h): frame, last result and lifecycle, result texts, firmware identity
# and frame layout, measurement start and stop, header data, raw transfer, purge and watchdog,
# board commands and identity, external configuration data and commands, flow
# sensor zero adjustment, gain range check.
set(PLOVKIT_EXPORTS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SDK.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_measuring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_transfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_excommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_flowzero.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_gain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_board.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_ident.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Adc_autoconfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Adc_manualconfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_autoconfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDK_formexports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Adc_util.cpp)
