# Cross-compiling for 64-bit Windows, the test build for machines that cannot run 32-bit programs.
set(LMT_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
