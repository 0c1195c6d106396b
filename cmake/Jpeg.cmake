# libjpeg-turbo as the target lmt_jpeg: Debian's package natively; for Windows a static build
# from Debian's source package, made once per build tree at configure time.
if(TARGET lmt_jpeg)
  return()
endif()
if(WIN32)
  set(LMT_JPEG_DIR ${CMAKE_BINARY_DIR}/libjpeg-turbo)
  if(NOT EXISTS ${LMT_JPEG_DIR}/install/lib/libjpeg.a)
    message(STATUS "Building libjpeg-turbo for Windows in ${LMT_JPEG_DIR}")
    execute_process(
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/build-libjpeg-turbo.sh ${LMT_JPEG_DIR} ${CMAKE_TOOLCHAIN_FILE}
      RESULT_VARIABLE jpeg_result)
    if(NOT jpeg_result EQUAL 0)
      message(FATAL_ERROR "libjpeg-turbo could not be built (logs in ${LMT_JPEG_DIR})")
    endif()
  endif()
  add_library(lmt_jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(lmt_jpeg PROPERTIES
    IMPORTED_LOCATION ${LMT_JPEG_DIR}/install/lib/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${LMT_JPEG_DIR}/install/include)
else()
  find_package(JPEG REQUIRED)
  add_library(lmt_jpeg INTERFACE IMPORTED GLOBAL)
  target_link_libraries(lmt_jpeg INTERFACE JPEG::JPEG)
endif()
