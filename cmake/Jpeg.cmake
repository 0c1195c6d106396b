# libjpeg-turbo as the target lmt_jpeg: Debian's package natively; for Windows a static build
# from Debian's source package, made once per build tree at configure time. lmt_jpeg_transform is
# the package's own lossless transform code (transupp.c) from that source, over lmt_jpeg.
if(TARGET lmt_jpeg)
  return()
endif()
set(LMT_JPEG_DIR ${CMAKE_BINARY_DIR}/libjpeg-turbo)
if(WIN32)
  set(jpeg_args ${CMAKE_TOOLCHAIN_FILE})
  set(jpeg_ready ${LMT_JPEG_DIR}/install/lib/libjpeg.a)
else()
  set(jpeg_args - --transform-only)
  set(jpeg_ready ${LMT_JPEG_DIR}/install/transform/transupp.c)
endif()
if(NOT EXISTS ${jpeg_ready} OR NOT EXISTS ${LMT_JPEG_DIR}/install/transform/jpegint.h)
  message(STATUS "Preparing libjpeg-turbo in ${LMT_JPEG_DIR}")
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/build-libjpeg-turbo.sh ${LMT_JPEG_DIR} ${jpeg_args}
    RESULT_VARIABLE jpeg_result)
  if(NOT jpeg_result EQUAL 0)
    message(FATAL_ERROR "libjpeg-turbo could not be prepared (logs in ${LMT_JPEG_DIR})")
  endif()
endif()
if(WIN32)
  add_library(lmt_jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(lmt_jpeg PROPERTIES
    IMPORTED_LOCATION ${LMT_JPEG_DIR}/install/lib/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${LMT_JPEG_DIR}/install/include)
else()
  find_package(JPEG REQUIRED)
  add_library(lmt_jpeg INTERFACE IMPORTED GLOBAL)
  target_link_libraries(lmt_jpeg INTERFACE JPEG::JPEG)
endif()

add_library(lmt_jpeg_transform STATIC ${LMT_JPEG_DIR}/install/transform/transupp.c)
target_include_directories(lmt_jpeg_transform PUBLIC ${LMT_JPEG_DIR}/install/transform)
target_compile_options(lmt_jpeg_transform PRIVATE -w)
target_link_libraries(lmt_jpeg_transform PUBLIC lmt_jpeg)
