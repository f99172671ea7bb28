# The service calls go through libcurl; the tests talk to a fake account service on loopback,
# built from tests/support with cpp-httplib.
# libcurl is opened on the first request, so only its header is needed here.
pkg_check_modules(TESSALINE_CURL REQUIRED libcurl)
target_include_directories(${TESSALINE_LIB} SYSTEM PRIVATE ${TESSALINE_CURL_INCLUDE_DIRS})
if(TARGET ${TESSALINE_TESTS})
  pkg_check_modules(TESSALINE_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  target_sources(${TESSALINE_TESTS} PRIVATE ${TESSALINE_ROOT}/tests/support/fake_account_service.cpp)
  target_link_libraries(${TESSALINE_TESTS} PRIVATE PkgConfig::TESSALINE_HTTPLIB)
endif()
