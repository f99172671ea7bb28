// The test programs' precompiled header: the libraries' one and the test framework, which every
// test file includes (see library.hpp for what may go here).

#include "cmake/pch/library.hpp"

#include <fstream>
#include <thread>

#include <gtest/gtest.h>
