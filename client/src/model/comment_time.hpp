#pragma once
// The time a comment shows wherever it is listed (the comments panel, the activity page, the page's
// comment window): "%H:%M %b %d" in UTC, the same on every participant's screen whatever their zone,
// with English month names whatever the system's language.
#include <cstdint>
#include <string>

namespace client::model {

// Unix milliseconds, rounding down also before 1970; empty when the time lies outside the dates the
// system's calendar can show.
std::string comment_time_utc(std::int64_t unix_ms);

}  // namespace client::model
