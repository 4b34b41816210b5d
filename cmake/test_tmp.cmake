# The tests' temporary folder DIR: MODE=prepare makes it empty, MODE=check fails when a test
# left anything in it, then removes it. Qt's own runtime folder ("runtime-<user>", made when the
# session has none) is not a test's leftover. The tests' cache folder DIR: MODE=cache has MAKER
# check the wisdom there and make it when it is missing, damaged or made elsewhere.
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
  execute_process(COMMAND "${MAKER}" "${DIR}/numvex/fftwf-wisdom" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${MAKER} made no wisdom in ${DIR}: ${_rc}")
  endif()
else()
  message(FATAL_ERROR "MODE must be prepare, check or cache")
endif()
