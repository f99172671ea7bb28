# cmake -DPROGRAM=<file> -P HasLineTables.cmake: fails unless the program carries line tables
# (.debug_line), from which its crash reports name the file and line of each of its frames.
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -S -W ${PROGRAM} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf could not read '${PROGRAM}'")
endif()
if(NOT sections MATCHES "\\.debug_line ")
  message(FATAL_ERROR "'${PROGRAM}' carries no line tables: its crash reports would name no file or line")
endif()
