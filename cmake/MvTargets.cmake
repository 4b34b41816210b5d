# Helpers shared by every folder.

# A folder "tests" holds tests only: without MV_BUILD_TESTS it is not added at all, so its
# CMake code may name its test targets freely.
# With MV_TEST_LABELS only the tests of those top-level folders (their labels) are built.
macro(add_subdirectory _mv_dir)
  get_filename_component(_mv_dir_name "${_mv_dir}" NAME)
  set(_mv_add ON)
  if(_mv_dir_name STREQUAL "tests")
    set(_mv_add ${MV_BUILD_TESTS})
    get_filename_component(_mv_abs "${_mv_dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH _mv_rel "${PROJECT_SOURCE_DIR}" "${_mv_abs}")
    string(REGEX MATCH "^[^/]+" _mv_top "${_mv_rel}")
    if(MV_TEST_LABELS AND NOT _mv_top IN_LIST MV_TEST_LABELS)
      set(_mv_add OFF)
    endif()
  endif()
  if(_mv_add)
    _add_subdirectory(${ARGV})
  endif()
endmacro()

# -Wrestrict gives false positives inside libstdc++ string code with GCC 12 at -O2.
set(MV_WARNINGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND MV_WARNINGS -Wno-restrict)
  # GCC's AddressSanitizer code makes -Wmaybe-uninitialized report libstdc++ internals (GCC's
  # manual says so); the other presets keep the warning.
  if(MV_SANITIZE MATCHES "address")
    list(APPEND MV_WARNINGS -Wno-maybe-uninitialized)
  endif()
endif()

function(mv_warnings target)
  target_compile_options(${target} PRIVATE ${MV_WARNINGS})
  if(MV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# mv_unsanitized(<source> ...): the sources are built without the build's sanitizer.
function(mv_unsanitized)
  if(MV_SANITIZE)
    set_source_files_properties(${ARGN} DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
      PROPERTIES COMPILE_OPTIONS "-fno-sanitize=${MV_SANITIZE}")
  endif()
endfunction()

# Embeds a version record (major.minor.release.build, product, description, build date)
# in a module; sys::readModuleVersion reads it back from the file. An optional fourth
# argument gives the module its own version instead of the project's.
# The records' date: the day of the last commit (SOURCE_DATE_EPOCH when set, today outside a
# repository), so a later configure with nothing changed rewrites no record and relinks nothing.
function(mv_stamp_date out)
  get_property(_known GLOBAL PROPERTY MV_STAMP_DATE SET)
  if(_known)
    get_property(_date GLOBAL PROPERTY MV_STAMP_DATE)
  else()
    set(_date "")
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
      string(TIMESTAMP _date "%Y-%m-%d" UTC)
    else()
      find_package(Git QUIET)
      if(GIT_FOUND)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC
            "${GIT_EXECUTABLE}" log -1 --format=%cd --date=format-local:%Y-%m-%d
          WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE _date ERROR_QUIET
          OUTPUT_STRIP_TRAILING_WHITESPACE)
      endif()
      if(NOT _date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
        string(TIMESTAMP _date "%Y-%m-%d" UTC)
      endif()
    endif()
    set_property(GLOBAL PROPERTY MV_STAMP_DATE "${_date}")
  endif()
  set(${out} "${_date}" PARENT_SCOPE)
endfunction()

function(mv_version_record target product description)
  mv_stamp_date(_date)
  set(PROJECT_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
  set(PROJECT_VERSION_MINOR ${PROJECT_VERSION_MINOR})
  set(PROJECT_VERSION_PATCH ${PROJECT_VERSION_PATCH})
  set(PROJECT_VERSION_TWEAK ${PROJECT_VERSION_TWEAK})
  if(ARGC GREATER 3)
    string(REPLACE "." ";" _parts "${ARGV3}")
    list(GET _parts 0 PROJECT_VERSION_MAJOR)
    list(GET _parts 1 PROJECT_VERSION_MINOR)
    list(GET _parts 2 PROJECT_VERSION_PATCH)
    list(GET _parts 3 PROJECT_VERSION_TWEAK)
  endif()
  set(_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.cpp")
  set(MV_VR_PRODUCT "${product}")
  set(MV_VR_DESCRIPTION "${description}")
  set(MV_VR_DATE "${_date}")
  set(MV_VR_NAME "${target}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version_record.cpp.in" "${_file}" @ONLY)
  target_sources(${target} PRIVATE "${_file}")
endfunction()

# mv_library(<target> SHARED|STATIC SOURCES ... [PRODUCT text] [DESCRIPTION text]
#            [VERSION a.b.c.d])
function(mv_library target kind)
  cmake_parse_arguments(A "" "PRODUCT;DESCRIPTION;VERSION" "SOURCES" ${ARGN})
  add_library(${target} ${kind} ${A_SOURCES})
  target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  mv_warnings(${target})
  if(kind STREQUAL "SHARED")
    if(NOT A_PRODUCT)
      set(A_PRODUCT "${target}")
    endif()
    if(NOT A_DESCRIPTION)
      set(A_DESCRIPTION "${target} library")
    endif()
    mv_version_record(${target} "${A_PRODUCT}" "${A_DESCRIPTION}" ${A_VERSION})
    # Sanitizer runtimes come with the program, so a sanitized library leaves them undefined.
    if(NOT MV_BUILD_FUZZ)
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
endfunction()

# mv_link_check(<layer> [BELOW <layer> ...]): the layer's objects and those of the layers below
# it, linked alone into a throw-away shared object with --no-undefined (not installed). A
# function that a low layer declares and only a higher one defines fails the build here; a seam a
# higher layer fills is a table of functions set at start-up instead.
function(mv_link_check layer)
  cmake_parse_arguments(A "" "" "BELOW" ${ARGN})
  if(MV_BUILD_FUZZ)
    return()
  endif()
  set(_objects "")
  foreach(_below IN LISTS A_BELOW)
    list(APPEND _objects "$<TARGET_OBJECTS:${_below}>")
  endforeach()
  add_library(${layer}_linkcheck SHARED ${_objects})
  target_link_libraries(${layer}_linkcheck PRIVATE ${layer})
  target_link_options(${layer}_linkcheck PRIVATE -Wl,--no-undefined)
  set_target_properties(${layer}_linkcheck PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/linkcheck")
endfunction()

# mv_program(<target> SOURCES ... [PRODUCT text] [DESCRIPTION text])
function(mv_program target)
  cmake_parse_arguments(A "" "PRODUCT;DESCRIPTION" "SOURCES" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  mv_warnings(${target})
  if(NOT A_PRODUCT)
    set(A_PRODUCT "${target}")
  endif()
  if(NOT A_DESCRIPTION)
    set(A_DESCRIPTION "${target} program")
  endif()
  mv_version_record(${target} "${A_PRODUCT}" "${A_DESCRIPTION}")
endfunction()

# mv_test_objects(<target> SOURCES ... LIBS ...): test code that several test executables of one
# folder share (a fixture), compiled once; the executables list the target among their LIBS.
function(mv_test_objects target)
  if(NOT MV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} OBJECT ${A_SOURCES})
  mv_warnings(${target})
  target_link_libraries(${target} PUBLIC ${A_LIBS} MvTestSupport GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    MV_DIST_DIR="${MV_DIST_DIR}"
    MV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# mv_tests(<label> [NAME target] [PREFIX text] SOURCES ... LIBS ...): one test executable per
# library, every test labelled with the library's folder name; PREFIX goes before each test's name
# (for test sources that two executables share). Test binaries stay out of the run tree but
# find it through their RPATH.
function(mv_tests label)
  if(NOT MV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "NAME;PREFIX" "SOURCES;LIBS" ${ARGN})
  set(target ${label}_tests)
  if(A_NAME)
    set(target ${A_NAME})
  endif()
  add_executable(${target} ${A_SOURCES})
  mv_warnings(${target})
  target_link_libraries(${target} PRIVATE ${A_LIBS} MvTestSupport GTest::gtest GTest::gmock
    GTest::gtest_main)
  # Each run of the program (every test, the listing of its tests) from a folder of its own.
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    BUILD_RPATH "${MV_DIST_DIR}"
    BUILD_WITH_INSTALL_RPATH OFF
    CROSSCOMPILING_EMULATOR "${MV_RUN_IN_OWN_FOLDER}")
  target_compile_definitions(${target} PRIVATE
    MV_DIST_DIR="${MV_DIST_DIR}"
    MV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target}
    TEST_PREFIX "${A_PREFIX}"
    PROPERTIES LABELS ${label} TIMEOUT 300 ${MV_TEST_TMP_PROPERTIES}
    DISCOVERY_TIMEOUT 60)
endfunction()

# A test program runs from a folder of its own (what it keeps beside itself is its own):
# run_in_own_folder PROGRAM [ARGUMENT ...].
set(MV_RUN_IN_OWN_FOLDER "${PROJECT_SOURCE_DIR}/cmake/run_in_own_folder")

# Every test runs with a temporary folder of the test run's own; a last check fails when a test
# left anything in it (tests remove what they make), then removes it. The tests' cache folder in
# the build tree holds the machine's transform wisdom, checked before the first test and made
# when missing (the first run pays the planning), so no test reads or writes the user's cache.
set(MV_TEST_TMP "${CMAKE_BINARY_DIR}/test-tmp")
set(MV_TEST_CACHE "${CMAKE_BINARY_DIR}/test-cache")
# (One value per property: gtest_discover_tests flattens lists.)
set(MV_TEST_CACHE_PROPERTIES
  ENVIRONMENT_MODIFICATION "XDG_CACHE_HOME=set:${MV_TEST_CACHE}" FIXTURES_REQUIRED mv_test_tmp)
set(MV_TEST_TMP_PROPERTIES ENVIRONMENT "TMPDIR=${MV_TEST_TMP}" ${MV_TEST_CACHE_PROPERTIES})

# mv_test_tmp_fixture(): the set-up and the check of those folders; called once.
function(mv_test_tmp_fixture)
  if(NOT MV_BUILD_TESTS)
    return()
  endif()
  set(script "${PROJECT_SOURCE_DIR}/cmake/test_tmp.cmake")
  add_test(NAME test_tmp_prepare
    COMMAND "${CMAKE_COMMAND}" -DDIR=${MV_TEST_TMP} -DMODE=prepare -P "${script}")
  add_test(NAME test_tmp_left_empty
    COMMAND "${CMAKE_COMMAND}" -DDIR=${MV_TEST_TMP} -DMODE=check -P "${script}")
  # What test programs that were killed left of their own folders goes before the run too.
  add_test(NAME test_programs_prepare
    COMMAND "${CMAKE_COMMAND}" -DDIR=${CMAKE_BINARY_DIR}/test-programs -DMODE=prepare -P "${script}")
  set_tests_properties(test_tmp_prepare test_programs_prepare PROPERTIES FIXTURES_SETUP mv_test_tmp)
  set_tests_properties(test_tmp_left_empty PROPERTIES FIXTURES_CLEANUP mv_test_tmp)
  add_test(NAME test_cache_prepare
    COMMAND "${CMAKE_COMMAND}" -DDIR=${MV_TEST_CACHE} -DMODE=cache "-DMAKER=$<TARGET_FILE:nvwisdom>"
      -P "${script}")
  set_tests_properties(test_cache_prepare PROPERTIES FIXTURES_SETUP mv_test_tmp TIMEOUT 900)
endfunction()
