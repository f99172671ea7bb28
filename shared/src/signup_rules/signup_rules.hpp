#pragma once
// What the account forms check before anything is sent: user names, passwords and the six-digit
// codes of verification, password reset and account deletion. Pure functions over text.
#include <optional>
#include <string>
#include <string_view>

namespace shared::signup_rules {

enum class PasswordProblem { TooShort, Mismatch };

inline constexpr std::string_view kUsernameProblem = "Use 3–32 lowercase letters, numbers or underscores.";
inline constexpr std::string_view kTooShortSentence = "Password must be at least 8 characters.";
inline constexpr std::string_view kMismatchSentence = "Passwords do not match.";

// Trimmed (Unicode white space), leading "@"s removed, ASCII capitals made small.
std::string normalize_username(std::string_view typed);
// 3 to 32 of a-z, 0-9 and "_", neither first nor last an underscore. Not normalised first.
bool is_valid_username(std::string_view name);
std::optional<std::string> username_problem(std::string_view typed);
// Fewer than 8 characters (Unicode scalar values) first, then a confirmation that differs.
std::optional<PasswordProblem> signup_password_problem(std::string_view password, std::string_view confirmation);
std::string_view password_problem_sentence(PasswordProblem p);
// Only the ASCII letters and digits, in order, small letters made capital.
std::string normalize_verification_code(std::string_view typed);
// Exactly six ASCII digits, untrimmed.
bool is_plausible_verification_code(std::string_view code);
// Six ASCII digits once trimmed at both ends.
bool is_plausible_reset_code(std::string_view typed);
bool is_plausible_deletion_code(std::string_view typed);

}  // namespace shared::signup_rules
