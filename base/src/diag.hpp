#pragma once
// Diagnostic lines: plain text lines with a bracketed tag ("[auth] signed in") on standard output
// or standard error. Each line is written whole, so lines from different threads never mix.
#include <string>
#include <string_view>

namespace base {

enum class DiagStream { Out, Err };

// Writes "[tag] message" and a newline.
void diag(std::string_view tag, std::string_view message, DiagStream stream = DiagStream::Out);
// The same on standard error.
void diag_err(std::string_view tag, std::string_view message);
// Writes the line as it stands (a fixed phrase without a tag) and a newline.
void diag_line(std::string_view line, DiagStream stream = DiagStream::Out);

// Text from outside as it may go into a line: control characters (U+0000 to U+001F, U+007F to
// U+009F), bytes that are not UTF-8 and the backslash written as escapes ("\x1b", "\xc2\x85",
// "\\"), so that a name cannot end the line, forge another one or send a terminal commands.
std::string log_escaped(std::string_view text);

}  // namespace base
