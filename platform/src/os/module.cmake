# Operating-system services.
# Desktop notifications: libnotify. It and libsecret are opened on first use (base/src/shared_library.hpp),
# so only their headers are needed here; the program does not wait at start for either to load.
pkg_check_modules(TESSALINE_LIBNOTIFY REQUIRED libnotify)
target_include_directories(${TESSALINE_LIB} SYSTEM PRIVATE ${TESSALINE_LIBNOTIFY_INCLUDE_DIRS})

# The keychain: the Secret Service through libsecret, and its check against a real GNOME Keyring
# started headless in a private D-Bus session.
pkg_check_modules(TESSALINE_LIBSECRET REQUIRED libsecret-1)
target_include_directories(${TESSALINE_LIB} SYSTEM PRIVATE ${TESSALINE_LIBSECRET_INCLUDE_DIRS})

add_executable(tessaline_keychain_check ${TESSALINE_ROOT}/platform/tests/os_keychain_secret_service.cc)
target_link_libraries(tessaline_keychain_check PRIVATE ${TESSALINE_LIB} GTest::gtest GTest::gtest_main)
target_compile_options(tessaline_keychain_check PRIVATE ${TESSALINE_WARNINGS})
tessaline_precompile(tessaline_keychain_check library.hpp)
add_test(NAME Keychain.SecretService
  COMMAND sh ${TESSALINE_ROOT}/platform/tests/support/with_secret_service.sh
          $<TARGET_FILE:tessaline_keychain_check>)
set_tests_properties(Keychain.SecretService PROPERTIES TIMEOUT 120)
