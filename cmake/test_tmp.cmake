# The tests' temporary folder DIR: MODE=prepare makes it empty, MODE=check fails when a test
# left anything in it, then removes it. Qt's own runtime folder ("runtime-<user>", made when the
# session has none) is not a test's leftover.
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
else()
  message(FATAL_ERROR "MODE must be prepare or check")
endif()
