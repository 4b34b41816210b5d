# The tests' temporary folder DIR: MODE=prepare makes it empty, MODE=check fails when a test
# left anything in it, then removes it. Qt's own runtime folder ("runtime-<user>", made when the
# session has none) is not a test's leftover. The tests' cache folder DIR: MODE=cache makes it
# anew with the wisdom MAKER writes there, MODE=remove removes it.
if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE "${DIR}")
  file(MAKE_DIRECTORY "${DIR}")
elseif(MODE STREQUAL "check")
  file(GLOB _left RELATIVE "${DIR}" "${DIR}/*" "${DIR}/.*")
  list(FILTER _left EXCLUDE REGEX "^(\\.|\\.\\.|runtime-.*)$")
  file(REMOVE_RECURSE "${DIR}")
  if(_left)
    list(JOIN _left ", " _names)
    message(FATAL_ERROR "Tests left files in the temporary folder: ${_names}")
  endif()
elseif(MODE STREQUAL "cache")
  # A cache folder holding the machine's wisdom, made by MAKER into it.
  file(REMOVE_RECURSE "${DIR}")
  file(MAKE_DIRECTORY "${DIR}")
  execute_process(COMMAND "${MAKER}" "${DIR}/numvex/fftwf-wisdom" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${MAKER} made no wisdom in ${DIR}: ${_rc}")
  endif()
elseif(MODE STREQUAL "remove")
  file(REMOVE_RECURSE "${DIR}")
else()
  message(FATAL_ERROR "MODE must be prepare, check, cache or remove")
endif()
