#pragma once
// Diagnostic lines: plain text lines with a bracketed tag ("[auth] signed in") on standard output
// or standard error. Each line is written whole, so lines from different threads never mix.
#include <string_view>

namespace base {

enum class DiagStream { Out, Err };

// Writes "[tag] message" and a newline.
void diag(std::string_view tag, std::string_view message, DiagStream stream = DiagStream::Out);
// The same on standard error.
void diag_err(std::string_view tag, std::string_view message);
// Writes the line as it stands (a fixed phrase without a tag) and a newline.
void diag_line(std::string_view line, DiagStream stream = DiagStream::Out);

}  // namespace base
