#pragma once
// Small texts of the forScore import and export: a composer written in brackets after a title,
// and playing times written as m:ss or h:mm:ss.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace client::archives {

// "Evening Song (Ortega)" gives ("Evening Song", "Ortega"); catalogue numbers ("Prelude (BWV 12)"),
// brackets that do not begin with a letter and brackets with nothing before them stay whole.
std::pair<std::string, std::optional<std::string>> split_title_composer(std::string_view text);

// "1:15" below an hour, "1:02:03" from one hour.
std::string format_duration(uint32_t seconds);
// Seconds from "s", "m:s" or "h:m:s" (white space around the text trimmed); nothing when a part is
// not a number or there are more than three parts.
std::optional<uint32_t> parse_duration(std::string_view text);

}  // namespace client::archives
