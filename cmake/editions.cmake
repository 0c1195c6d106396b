# Reads editions.txt: LMT_EDITIONS (the names, the default first) and for each edition
# LMT_PRODUCT_<name>, LMT_MODEL_<name> and LMT_DUAL_<name>; writes the frame's table of them,
# editions_table.h, into ${CMAKE_BINARY_DIR}/generated, or LMT_GENERATED_DIR. Also a script:
#   cmake -DLMT_GENERATED_DIR=DIR -P cmake/editions.cmake
set(lmt_editions_file ${CMAKE_CURRENT_LIST_DIR}/../editions.txt)
if(NOT LMT_GENERATED_DIR)
  set(LMT_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
endif()
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.20)
else()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${lmt_editions_file})
endif()
file(STRINGS ${lmt_editions_file} lmt_edition_lines REGEX "^[a-z]")
set(LMT_EDITIONS)
set(lmt_edition_rows)
foreach(line IN LISTS lmt_edition_lines)
  if(NOT line MATCHES "^([a-z0-9]+)[ \t]+(0x[0-9A-Fa-f]+)[ \t]+([01])[ \t]+([^ \t].*[^ \t])[ \t]*$")
    message(FATAL_ERROR "editions.txt: not an edition: ${line}")
  endif()
  list(APPEND LMT_EDITIONS ${CMAKE_MATCH_1})
  set(LMT_MODEL_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  set(LMT_DUAL_${CMAKE_MATCH_1} ${CMAKE_MATCH_3})
  set(LMT_PRODUCT_${CMAKE_MATCH_1} "${CMAKE_MATCH_4}")
  set(dual false)
  if(CMAKE_MATCH_3)
    set(dual true)
  endif()
  string(APPEND lmt_edition_rows "    {\"${CMAKE_MATCH_4}\", ${CMAKE_MATCH_2}, ${dual}},\n")
endforeach()
file(CONFIGURE OUTPUT ${LMT_GENERATED_DIR}/editions_table.h CONTENT
"// Written by the build from editions.txt: each edition's product name, camera model code and
// second gallery, the default first.
#pragma once

#include <cstdint>

struct EditionRow {
    const char* productName;
    uint32_t modelCode;
    bool dualGallery;
};

inline constexpr EditionRow kEditionTable[] = {
@lmt_edition_rows@};
" @ONLY)
