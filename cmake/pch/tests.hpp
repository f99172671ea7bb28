// The test programs' precompiled header: the standard library headers of the libraries' one
// (library.hpp, which says what may go here) and the test framework, which every test file
// includes. The formatting library stays out: fewer than one test file in ten reaches it, and
// making and loading the header costs less without it, which outweighs those few parsing it.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
