// Compiled once for each library and test program, then loaded by every one of its files instead
// of parsing these headers again in each. Only headers that are not ours belong here: touching one
// of our own headers must still recompile only the files that include it. Each file keeps its own
// #include lines, so it also compiles without this header.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
