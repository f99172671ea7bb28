# The service calls go through libcurl; the tests talk to a fake account service on loopback,
# built from tests/support with cpp-httplib.
pkg_check_modules(TESSALINE_CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(${TESSALINE_LIB} PRIVATE PkgConfig::TESSALINE_CURL)
if(TARGET ${TESSALINE_TESTS})
  pkg_check_modules(TESSALINE_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  target_sources(${TESSALINE_TESTS} PRIVATE ${TESSALINE_ROOT}/tests/support/fake_account_service.cpp)
  target_link_libraries(${TESSALINE_TESTS} PRIVATE PkgConfig::TESSALINE_HTTPLIB)
endif()
