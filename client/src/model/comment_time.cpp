/*
 * Formats a comment's time from a split UTC calendar date, returning an empty string when a
 * conversion fails.
 */
#include "client/src/model/comment_time.hpp"

#include <time.h>

#include <cstdio>

namespace client::model {

std::string comment_time_utc(std::int64_t ms) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Division truncates toward zero, so negatives are shifted to round down: -1 and -1000 give -1,
  // -1001 gives -2. Adding 1 before negating keeps the smallest int64 from overflowing.
  const std::int64_t s = ms >= 0 ? ms / 1000 : -((-(ms + 1)) / 1000) - 1;
  const auto t = static_cast<time_t>(s);
  if (static_cast<std::int64_t>(t) != s) return {};
  struct tm utc {};
  if (gmtime_r(&t, &utc) == nullptr || utc.tm_mon < 0 || utc.tm_mon > 11) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d %s %02d", utc.tm_hour, utc.tm_min, kMonths[utc.tm_mon], utc.tm_mday);
  return buf;
}

}  // namespace client::model
