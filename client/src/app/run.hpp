#pragma once
// The start of the program: the launch sequence that hands control to the window shell.
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "platform/src/shell/shell.hpp"

namespace client::app {

// The window the launch asks for: 800 by 600 points, no title of its own (the shell shows the
// application's name), and the program's icon, decoded when this is called.
platform::shell::WindowOptions launch_window_options();

// Runs the program with its arguments (without the program's name): either hands them to the
// window already running on the same settings file and returns, or opens the window and runs it
// until it is closed. The exit status is the result's value.
base::Result<int> run_native_app(const std::vector<std::string>& args);

}  // namespace client::app
