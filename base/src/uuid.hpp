#pragma once
// Time-ordered ids: UUID version 7 (RFC 9562) in lower-case hyphenated text, 36 characters.
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// A fresh id for the current time (0 ms when the clock is before 1970), with 74 random bits from
// the operating system.
std::string uuid_v7();
// A fresh id carrying the given Unix time in milliseconds (only the low 48 bits are kept).
std::string uuid_v7_at(std::uint64_t unix_ms);

// The Unix milliseconds held by a version-7 UUID that ends `id`: the whole id, or its last 36
// characters after a "-". The UUID part is 8-4-4-4-12 hexadecimal digits (either case) with the
// version digit 7. Anything else holds no time and gives 0.
std::uint64_t uuid_v7_time_ms(std::string_view id);

// Whether `text` is exactly one version-7 UUID in the form above.
bool is_uuid_v7(std::string_view text);

}  // namespace base
