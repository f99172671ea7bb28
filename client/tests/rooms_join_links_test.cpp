// Join links in every form a user pastes or the system delivers: the six web hosts, bare paths,
// the custom scheme and bare tokens; and the link built for a student.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "shared/src/student_link/student_link.hpp"

namespace shared::student_link {
namespace {

// Builds the expected value in the type parse_join_slug returns, so a student, a room and nullopt
// all compare the same way.
std::optional<JoinTarget> student(std::string s) { return JoinTarget(Student{std::move(s)}); }
std::optional<JoinTarget> room(std::string s) { return JoinTarget(Room{std::move(s)}); }

TEST(JoinLinks, EveryAcceptedHostWithJoinAndAToken) {
  const std::string hosts[] = {"localhost",
                               "127.0.0.1",
                               std::string(kWebDomain),
                               "www." + std::string(kWebDomain),
                               std::string(kSecondWebDomain),
                               "www." + std::string(kSecondWebDomain)};
  // Each host is tried with https, with http and a port, and with no scheme. The hyphen decides
  // the kind: anna-lee-4k2 is a student, while Xy7Rt9 has none and is a room, returned in upper
  // case.
  for (const auto& h : hosts) {
    EXPECT_EQ(parse_join_slug(fmt::format("https://{}/join/anna-lee-4k2", h)), student("anna-lee-4k2")) << h;
    EXPECT_EQ(parse_join_slug(fmt::format("http://{}:3000/join/Xy7Rt9", h)), room("XY7RT9")) << h;
    EXPECT_EQ(parse_join_slug(fmt::format("{}/join/abc-def", h)), student("abc-def")) << h;
  }
  // The host must match as a whole. Another subdomain, a user name before the host, or an accepted
  // name that is only the start of a longer host gives nothing.
  for (const char* other : {"https://app.tessaline.app/join/abc-def", "https://evil.example/join/abc-def",
                            "https://user@tessaline.app/join/abc-def", "https://tessaline.app.evil/join/abc-def"})
    EXPECT_EQ(parse_join_slug(other), std::nullopt) << other;
}

TEST(JoinLinks, TableOfForms) {
  // Scheme and host ignore case, but the path must be lower-case "/join/". One slash after the
  // token is dropped, two are refused. A room code has 6 to 16 characters: "abcde" and 17 letters
  // fail, 16 pass. Spaces around the text are trimmed, including the no-break and ideographic ones
  // written as UTF-8 bytes, while a space inside the token is refused.
  struct Case {
    std::string text;
    std::optional<JoinTarget> want;
  } cases[] = {
      {fmt::format("https://{}/join/Anna-Lee-4K2/?from=1&until=2#top", kWebDomain), student("anna-lee-4k2")},
      {fmt::format("HTTPS://{}:443/join/Xy7Rt9", "TESSALINE.APP"), room("XY7RT9")},
      {"join/abc-def", std::nullopt},
      {"/join/abcdef", room("ABCDEF")},
      {"/join/abcdef//", std::nullopt},
      {"/JOIN/abcdef", std::nullopt},
      {"/join/", std::nullopt},
      {"/join//", std::nullopt},
      {"tessaline://join/abc123", room("ABC123")},
      {"TESSALINE://join/abc-123", student("abc-123")},
      {"tessaline://rooms/abc123", std::nullopt},
      {"ftp://tessaline.app/join/abc123", std::nullopt},
      {"://join/abc123", std::nullopt},
      {"abc-def", student("abc-def")},
      {"abcdef", room("ABCDEF")},
      {"abcde", std::nullopt},
      {std::string(17, 'a'), std::nullopt},
      {std::string(16, 'a'), room(std::string(16, 'A'))},
      {"abc--def", std::nullopt},
      {"-abc", std::nullopt},
      {"abc-", std::nullopt},
      {"abc_def", std::nullopt},
      {"  \t/join/abc-def\n ", student("abc-def")},
      {"\xC2\xA0" "abc-def\xE3\x80\x80", student("abc-def")},
      {"/join/abc def", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"tessaline.app", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_join_slug(c.text), c.want) << c.text;
}

TEST(JoinLinks, SlugsOfAtMost64Bytes) {
  // 31 letters, a hyphen and 32 letters make exactly 64 bytes, the longest slug accepted; one more
  // letter fails both the check and the parser.
  std::string s64 = std::string(31, 'a') + "-" + std::string(32, 'b');
  ASSERT_EQ(s64.size(), 64u);
  EXPECT_TRUE(is_student_slug(s64));
  EXPECT_EQ(parse_join_slug("/join/" + s64), student(s64));
  std::string s65 = s64 + "c";
  EXPECT_FALSE(is_student_slug(s65));
  EXPECT_EQ(parse_join_slug(s65), std::nullopt);
  // The check wants the finished form: at least one hyphen and no capitals. The parser lower-cases
  // its input, so Anna-Lee-4K2 passes there although Abc-def fails here.
  EXPECT_FALSE(is_student_slug("abc"));
  EXPECT_FALSE(is_student_slug("Abc-def"));
}

// All slashes at the end of the base collapse into one. The slug's capitals are kept in the link,
// and the parser lowers them when it is opened.
TEST(JoinLinks, StudentLinkHasOneSlashBeforeJoin) {
  for (const char* base : {"https://tessaline.app", "https://tessaline.app/", "https://tessaline.app///"})
    EXPECT_EQ(student_join_url(base, "Anna-Lee"), "https://tessaline.app/join/Anna-Lee") << base;
  EXPECT_EQ(parse_join_slug(student_join_url("https://tessaline.app/", "anna-lee")), student("anna-lee"));
}

}  // namespace
}  // namespace shared::student_link
