# Windows, frames and components of the SDK: control panel, log window, data explorer,
# ini file, edits and spin edits, the diagram frames (axis range, scope, spectrogram) and the
# smaller tool windows.
set(PLOVKIT_WINDOWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QurimBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlPanelDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HexGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RvHexViewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormLink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HdrRawDataExplorer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AboutDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HexEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RvIniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RvEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RvAdvSpinEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScaleXY.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScopeBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameSpectrogram.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Adc_diagrams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Adc_diagrams_offline.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/explorer.cmake)
