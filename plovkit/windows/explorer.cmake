# The data explorer with its GUI log, the timing chart it lists and the grid window its byte
# tools fill.
list(APPEND PLOVKIT_WINDOWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/HwParam.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogGUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataExplorer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataExplorer_exports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataExplorer_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RvGrid.cpp)
