#include "client/src/model/comment_time.hpp"

#include <time.h>

#include <cstdio>

namespace client::model {

std::string comment_time_local(std::int64_t ms) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::int64_t s = ms >= 0 ? ms / 1000 : -((-(ms + 1)) / 1000) - 1;
  const auto t = static_cast<time_t>(s);
  if (static_cast<std::int64_t>(t) != s) return {};
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr || local.tm_mon < 0 || local.tm_mon > 11) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d %s %02d", local.tm_hour, local.tm_min, kMonths[local.tm_mon],
                local.tm_mday);
  return buf;
}

}  // namespace client::model
