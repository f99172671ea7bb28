#pragma once
// The start of the program: the launch sequence that hands control to the window shell.
#include <string>
#include <vector>

#include "base/src/result.hpp"

namespace client::app {

// Runs the program with its arguments (without the program's name): either hands them to the
// window already running on the same settings file and returns, or opens the window and runs it
// until it is closed. The exit status is the result's value.
base::Result<int> run_native_app(const std::vector<std::string>& args);

}  // namespace client::app
