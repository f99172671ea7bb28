#pragma once
// The text of a crash report: the message of what failed, the failure's location and stack trace
// with the folders of the user's home and of the build machine taken out, and the report's layout.
// Pure functions over text, safe from any thread, a failing one included.
#include <exception>
#include <string>
#include <string_view>

namespace shared::crash {

// The message of a failure: the text a std::exception carries (what()), a thrown C string or
// std::string; anything else reads "<non-string panic payload>".
std::string panic_message(const std::exception_ptr& payload);
std::string sanitize_line(std::string_view line);
inline std::string sanitize_location(std::string_view location) { return sanitize_line(location); }
// Every line redacted; as many lines as the input, "\r\n" breaks become "\n", and a final line
// feed exactly when the input had one.
std::string sanitize_backtrace(std::string_view trace);
std::string format_panic_report(std::string_view message, std::string_view location, std::string_view thread,
                                std::string_view version, std::string_view platform, std::string_view backtrace);

}  // namespace shared::crash
