# Renders the guide: cmark-gfm's HTML, with its tables and the guide's own anchors kept, inside a
# page of ours.
execute_process(COMMAND ${CMARK} --unsafe --extension table ${IN} OUTPUT_VARIABLE BODY RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmark-gfm failed on ${IN}")
endif()
configure_file(${PAGE} ${OUT} @ONLY)
