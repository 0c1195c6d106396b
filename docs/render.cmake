# Renders the guide: cmark's HTML (with the guide's own anchors kept) inside a page of ours.
execute_process(COMMAND ${CMARK} --unsafe ${IN} OUTPUT_VARIABLE BODY RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmark failed on ${IN}")
endif()
configure_file(${PAGE} ${OUT} @ONLY)
