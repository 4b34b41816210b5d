# The service main form TMainForm and its units: parameters and status, firmware-7 and
# old-protocol commands, board and probe reads and writes, scan, calibration, start of
# measuring, the reading threads and the raw-data file writer, the menu commands.
set(PLOVKIT_SERVICE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ADC.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_formlink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormExports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SdkWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_toolimages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_Stm7.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_BackwardLT66.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_Kelvra.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_BoardRW.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_ProbeWrite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_Stm7_start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_measuring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_RawFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_Stm7_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadReadRawData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_calib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_connector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_FlowZero.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ADC_DeviceInfo.cpp)
