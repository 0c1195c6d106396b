# Cross-compiling for 32-bit Windows, the module's own build.
set(LMT_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
