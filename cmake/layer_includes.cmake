# cmake -DROOT=<folder> -DLAYERS=<a;b;...> [-DALLOWED=<file:header;...>] -P layer_includes.cmake
# Fails on an include that climbs: a file in one of ROOT's layer folders that includes, by name
# or by a relative path, a header of a layer after its own in LAYERS. The build fails on most such
# includes by itself (each layer's target sees only the folders below it); this finds the ones
# it cannot: a header that only the layers above it include, and a path that leaves its folder.
# A layer of two folders or more names them joined by "+" (folders whose order is not settled).
# ALLOWED lists the climbs still there, as "<folder>/<file>:<header>".
cmake_minimum_required(VERSION 3.25)

set(_rank 0)
set(_folders "")
foreach(_group IN LISTS LAYERS)
  string(REPLACE "+" ";" _group "${_group}")
  foreach(_layer IN LISTS _group)
    list(APPEND _folders ${_layer})
    set(_rank_${_layer} ${_rank})
    file(GLOB _headers RELATIVE "${ROOT}/${_layer}" "${ROOT}/${_layer}/*.h" "${ROOT}/${_layer}/*.hpp")
    foreach(_h IN LISTS _headers)
      list(APPEND _home_${_h} ${_layer})
    endforeach()
  endforeach()
  math(EXPR _rank "${_rank} + 1")
endforeach()

set(_climbs "")
foreach(_layer IN LISTS _folders)
  file(GLOB _files RELATIVE "${ROOT}/${_layer}" "${ROOT}/${_layer}/*.h" "${ROOT}/${_layer}/*.hpp"
    "${ROOT}/${_layer}/*.cpp" "${ROOT}/${_layer}/*.c")
  foreach(_f IN LISTS _files)
    file(STRINGS "${ROOT}/${_layer}/${_f}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _inc "${_line}")
      get_filename_component(_name "${_inc}" NAME)
      set(_targets "")
      if(_inc MATCHES "\\.\\./")
        # A relative path: the layer it lands in, if it is one of ours.
        get_filename_component(_abs "${ROOT}/${_layer}/${_inc}" ABSOLUTE)
        file(RELATIVE_PATH _rel "${ROOT}" "${_abs}")
        string(REGEX REPLACE "/.*" "" _to "${_rel}")
        if(DEFINED _rank_${_to})
          set(_targets ${_to})
        endif()
      elseif(NOT EXISTS "${ROOT}/${_layer}/${_inc}")
        set(_targets ${_home_${_name}})
      endif()
      foreach(_to IN LISTS _targets)
        if(_rank_${_to} GREATER _rank_${_layer} AND NOT "${_layer}/${_f}:${_name}" IN_LIST ALLOWED)
          list(APPEND _climbs "${_layer}/${_f} includes ${_inc} of ${_to}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(_climbs)
  list(JOIN _climbs "\n  " _text)
  message(FATAL_ERROR "Includes that climb (layers in order: ${LAYERS}):\n  ${_text}")
endif()
list(LENGTH LAYERS _n)
message(STATUS "No include climbs between the ${_n} layers of ${ROOT}")
