# Writes the empty database from the schema, only when the run tree has none: a database
# that holds patients is never replaced. The file appears whole or not at all.
# Patients' data is for the program's user alone: the folder 0700, the file 0600, also in a
# run tree written before.
get_filename_component(_dir "${DB}" DIRECTORY)
file(MAKE_DIRECTORY "${_dir}")
file(CHMOD "${_dir}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
if(EXISTS "${DB}")
  file(CHMOD "${DB}" PERMISSIONS OWNER_READ OWNER_WRITE)
  return()
endif()
set(_tmp "${DB}.part")
file(REMOVE "${_tmp}")
execute_process(COMMAND "${SQLITE3}" "${_tmp}" INPUT_FILE "${SCHEMA}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  file(REMOVE "${_tmp}")
  message(FATAL_ERROR "Writing ${DB} from ${SCHEMA} failed: ${_rc}")
endif()
file(CHMOD "${_tmp}" PERMISSIONS OWNER_READ OWNER_WRITE)
file(RENAME "${_tmp}" "${DB}")
