// What the account forms accept before anything is sent.
#include <gtest/gtest.h>

#include "shared/src/signup_rules/signup_rules.hpp"

namespace shared::signup_rules {
namespace {

TEST(Usernames, NormalisingAndChecking) {
  // The bytes C2 A0 are a no-break space in UTF-8, so trimming must cover more than ASCII blanks.
  // Both @ signs go as well, not just the first.
  EXPECT_EQ(normalize_username(" \xC2\xA0@@Ann_Lee\t"), "ann_lee");
  // É stays a capital although the A of Ann is lowered above; the check then refuses the name as
  // it stands.
  EXPECT_EQ(normalize_username("Élan"), "Élan");
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"ab", false},
      {"abc", true},
      {"a234567890123456789012345678901b", true},
      {"a2345678901234567890123456789012c", false},
      {"_ann", false},
      {"ann_", false},
      {"a__n", true},
      {"Ann", false},
      {"an n", false},
      {"élan", false},
  };
  // The two long names mark the upper limit: 32 characters pass and 33 fail.
  for (const auto& c : cases) EXPECT_EQ(is_valid_username(c.name), c.valid) << c.name;
  // The name is normalised before it is judged: this becomes "ann" and passes, while the bare
  // check above refuses "Ann".
  EXPECT_FALSE(username_problem("  @Ann "));
  EXPECT_EQ(username_problem("ab"), std::string(kUsernameProblem));
  EXPECT_EQ(username_problem("Élan"), std::string(kUsernameProblem));
}

TEST(Passwords, LengthFirstThenConfirmation) {
  // Both faults are present here, and the length is the one reported.
  EXPECT_EQ(signup_password_problem("1234567", "other"), PasswordProblem::TooShort);
  EXPECT_EQ(signup_password_problem("Password", "password"), PasswordProblem::Mismatch);
  EXPECT_EQ(signup_password_problem("password", "password"), std::nullopt);
  // Counted in characters, not bytes.
  EXPECT_EQ(signup_password_problem("éééééééé", "éééééééé"), std::nullopt);
  // Seven é take 14 bytes, so a byte count would let this through.
  EXPECT_EQ(signup_password_problem("ééééééé", "ééééééé"), PasswordProblem::TooShort);
  EXPECT_EQ(password_problem_sentence(PasswordProblem::TooShort), "Password must be at least 8 characters.");
  EXPECT_EQ(password_problem_sentence(PasswordProblem::Mismatch), "Passwords do not match.");
}

TEST(Codes, NormalisingAndPlausibility) {
  EXPECT_EQ(normalize_verification_code("12 34-5a é"), "12345A");
  struct Case {
    const char* code;
    bool verification, reset;
  } cases[] = {
      {"123456", true, true},    {" 123456", false, true}, {"12345a", false, false},
      {"1234567", false, false}, {"12345", false, false},
  };
  for (const auto& c : cases) {
    // The leading blank in " 123456" separates the two rules: verification refuses it, reset and
    // deletion accept it.
    EXPECT_EQ(is_plausible_verification_code(c.code), c.verification) << c.code;
    EXPECT_EQ(is_plausible_reset_code(c.code), c.reset) << c.code;
    EXPECT_EQ(is_plausible_deletion_code(c.code), c.reset) << c.code;
  }
}

}  // namespace
}  // namespace shared::signup_rules
