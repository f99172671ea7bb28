#pragma once
// The digits of floats for the JSON writer and the reader's error texts.
#include <cstddef>
#include <string>

namespace base::json::digits {

// Writes the shortest round-trip text of a finite v into out (at least 40 bytes), in the layout of
// base::json::format_f32 / format_f64; returns the length. With `exponent_plus` a positive
// exponent carries its sign ("2e+13" rather than "2e13").
std::size_t finite(char* out, float v, bool exponent_plus = false);
std::size_t finite(char* out, double v, bool exponent_plus = false);

// The plain decimal text of a double as error texts show it: no exponent, no ".0" on whole values
// ("1e21" is "1000000000000000000000", "2.0" is "2").
std::string display_f64(double d);

}  // namespace base::json::digits
