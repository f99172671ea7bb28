# The shield of the update window drawn in a real window under a virtual X screen in each theme,
# with the board's pixels read back from the framebuffer.
add_executable(tessaline_modal_router_shield ${TESSALINE_ROOT}/client/tests/modal_router_shield.cc)
target_link_libraries(tessaline_modal_router_shield PRIVATE ${TESSALINE_WHOLE})
target_compile_options(tessaline_modal_router_shield PRIVATE ${TESSALINE_WARNINGS})
tessaline_precompile(tessaline_modal_router_shield library.hpp)
target_include_directories(tessaline_modal_router_shield PRIVATE ${TESSALINE_ROOT})
add_test(NAME ModalRouterShield.DimsTheBoardUnderTheUpdateWindowUnderXvfb COMMAND tessaline_modal_router_shield)
set_tests_properties(ModalRouterShield.DimsTheBoardUnderTheUpdateWindowUnderXvfb PROPERTIES TIMEOUT 180
                     RESOURCE_LOCK xvfb)
