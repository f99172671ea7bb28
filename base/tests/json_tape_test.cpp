// The reader's tape for texts of every shape against the tape built from nlohmann's own parse of
// the same text: the same tokens, numbers bit for bit, strings byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/src/json_reader.hpp"
#include "base/src/json_value.hpp"
#include "base/src/utf8.hpp"

namespace {

using base::json::detail::Tape;
using base::json::detail::Tok;

std::string describe(const Tape& t) {
  std::string out;
  for (const auto& k : t.tokens) {
    out += std::to_string(static_cast<int>(k.kind)) + ":";
    switch (k.kind) {
      case Tok::string:
      case Tok::key:
        out += "\"" + std::string(k.in_text ? t.text : std::string_view(t.strings)).substr(k.a, k.b) + "\"";
        break;
      case Tok::f64: {
        uint64_t bits;
        std::memcpy(&bits, &k.d, 8);
        out += std::to_string(bits);
        break;
      }
      default: out += std::to_string(k.u) + "/" + std::to_string(k.b);
    }
    out += " ";
  }
  return out;
}

std::string via_nlohmann(const std::string& text) {
  // Flattens the parsed tree into a tape, so both sides go through the same describe.
  return describe(base::json::detail::tape_of(base::json::parse_value_or_throw(text)));
}

TEST(JsonTape, AgreesWithNlohmannOnEveryShape) {
  // Objects have one key or keys in order: nlohmann's own tree sorts them.
  const std::vector<std::string> texts = {"0",
                                          "-0",
                                          "7",
                                          "-7",
                                          "18446744073709551615",
                                          "18446744073709551616",
                                          "-9223372036854775808",
                                          "-9223372036854775809",
                                          "0.1",
                                          "-2.5e-3",
                                          "1E5",
                                          "1e+2",
                                          "123456789012345678901234567890",
                                          "4.9e-324",
                                          "2.2250738585072014e-308",
                                          "1.7976931348623157e308",
                                          "true",
                                          "false",
                                          "null",
                                          "\"\"",
                                          "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"",
                                          "\"\\u00e9\\u20AC\\ud834\\udd1e\\u0000\"",
                                          "\"caf\xc3\xa9 \xf0\x9d\x84\x9e\"",
                                          " [ 1 , [ ] , { } , [[[\"x\"]]] ] ",
                                          "{\"a\":{\"b\":[1,{\"c\":null}]}}",
                                          "{\"k1\": 1, \"k2\": [true, false]}",
                                          "\t\r\n[\n]\n"};
  // The integers sit at the edges of 64 bits: 18446744073709551615 and -9223372036854775808 still
  // fit, and the next ones outward do not, so nlohmann turns those into doubles.
  for (const auto& t : texts) {
    auto ours = base::json::detail::parse(t);
    ASSERT_TRUE(ours) << t << ": " << ours.error();
    EXPECT_EQ(describe(*ours), via_nlohmann(t)) << t;
    // Strings read where they stand in the text give the same tape.
    auto borrowed = base::json::detail::parse_borrowing(t);
    ASSERT_TRUE(borrowed) << t << ": " << borrowed.error();
    EXPECT_EQ(describe(*borrowed), via_nlohmann(t)) << t;
  }
}

TEST(JsonTape, RandomDocumentsAgreeWithNlohmann) {
  // The seed is fixed, so a failing document comes up again on the next run.
  std::mt19937_64 rng(20261217);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
  // A std::function rather than auto, because the lambda calls itself by name through its
  // reference capture.
  std::function<nlohmann::json(int)> make = [&](int depth) -> nlohmann::json {
    // Cases 6 and 7 are the array and the object. Beyond depth 4 the pick stops at 5, so just
    // scalars are left and the recursion ends.
    switch (pick(depth > 4 ? 6 : 8)) {
      case 0: return nullptr;
      case 1: return pick(2) == 0;
      case 2: return static_cast<int64_t>(rng());
      case 3: return rng();
      case 4: {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, 8);
        // Infinity and NaN would be dumped as null, so a plain number takes their place.
        return std::isfinite(d) ? d : 0.5;
      }
      case 5: {
        std::u32string s;
        for (int i = pick(12); i > 0; --i) {
          // One character in four comes from the whole Unicode range, the rest from ASCII with its
          // control characters and zero, which must be escaped.
          char32_t c = static_cast<char32_t>(pick(4) == 0 ? rng() % 0x110000 : rng() % 0x80);
          // Surrogates have no valid UTF-8 form, and dump throws on invalid UTF-8.
          if (c >= 0xD800 && c < 0xE000) c = 'x';
          s += c;
        }
        std::string u;
        for (char32_t c : s) base::append_utf8(u, c);
        return u;
      }
      case 6: {
        nlohmann::json a = nlohmann::json::array();
        for (int i = pick(5); i > 0; --i) a.push_back(make(depth + 1));
        return a;
      }
      default: {
        nlohmann::json o = nlohmann::json::object();
        // The keys go in from the highest number down, but nlohmann's object sorts them. The
        // dumped text thus has them in the order its own parse will give, as the tape comparison
        // needs.
        for (int i = pick(5); i > 0; --i) o["k" + std::to_string(i)] = make(depth + 1);
        return o;
      }
    }
  };
  for (int round = 0; round < 2000; ++round) {
    nlohmann::json doc = make(0);
    // Both escaped (ASCII only) and raw UTF-8 forms of the same document.
    for (bool ascii : {false, true}) {
      // An indent of -1 gives one compact line and 2 gives an indented text, so white space
      // between tokens is covered too.
      std::string text = doc.dump(pick(2) ? -1 : 2, ' ', ascii);
      auto ours = base::json::detail::parse(text);
      ASSERT_TRUE(ours) << text << ": " << ours.error();
      ASSERT_EQ(describe(*ours), via_nlohmann(text)) << text;
      // The borrowed tape may point into text, which therefore has to stay alive and unchanged
      // until describe is done.
      auto borrowed = base::json::detail::parse_borrowing(text);
      ASSERT_TRUE(borrowed) << text << ": " << borrowed.error();
      ASSERT_EQ(describe(*borrowed), via_nlohmann(text)) << text;
    }
  }
}

TEST(JsonTape, FaultsAreStillNamed) {
  struct Case {
    // Held as std::string because some rows contain zero bytes, which a C string would end at. An
    // empty message_start accepts whatever the error says.
    std::string text, message_start;
  } cases[] = {
      {"[1,]", ""},
      {"\"\\ud834\"", ""},
      {"\"a\x01\"", ""},
      {"\"\xc3\"", ""},
      {"1e400", "number out of range"},
      {"[1] 2", "trailing characters at line 1"},
      // A byte order mark is not white space, and a zero byte does not end the text.
      {"\xEF\xBB\xBF[1]", "syntax error while parsing value - invalid literal at line 1 column 1"},
      {std::string("[1]\0", 4), "trailing characters at line 1 column 4"},
      {std::string("{\"a\": 1}\n \0 2", 13), "trailing characters at line 2 column 2"},
      {std::string("[1, \"a\0\"]", 9), ""},
      {"\xEF\xBB[1]", ""},
      {"", ""},
      {"01", ""},
      {"-", ""},
      {"[1.]", ""},
      {"{\"a\" 1}", ""},
  };
  for (const auto& c : cases) {
    auto r = base::json::detail::parse(c.text);
    if (c.message_start == "ok") {
      EXPECT_TRUE(r) << c.text;
      continue;
    }
    ASSERT_FALSE(r) << c.text;
    // Needed beside the next check, which compares nothing when message_start is empty.
    EXPECT_FALSE(r.error().empty());
    EXPECT_EQ(r.error().substr(0, c.message_start.size()), c.message_start) << c.text << ": " << r.error();
  }
  // Nesting beyond the limit is refused.
  EXPECT_FALSE(base::json::detail::parse(std::string(200, '[') + std::string(200, ']'), 128));
  // The limit itself is allowed: 128 arrays pass with a limit of 128.
  EXPECT_TRUE(base::json::detail::parse(std::string(128, '[') + std::string(128, ']'), 128));
}

}  // namespace
