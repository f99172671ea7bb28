/*
 * Checks the UTF-8 helpers in two ways: against hand-written tables of bytes and expected results,
 * and against Python's decoder. The tables drive the repair of broken text, the validity check,
 * the encoding of single code points and the filter for displayed text. The comparison with Python
 * sends random byte strings to one child process as hex and matches its output lines to the inputs
 * by order. The unnamed namespace is reopened further down but stays the same one, so the
 * replacement string and the table type at the top serve the later tests too.
 */
#include "base/src/utf8.hpp"
#include "tests/support/run_tool.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// The pair also gives the expected validity: in equals out exactly when nothing had to be
// replaced.
struct Case {
  std::string in;
  std::string out;
};

// The longest prefix that could still begin a valid sequence becomes one U+FFFD. F1 80 80 before
// "baz" is such a prefix and gives one; in E0 80 80 the first 80 cannot follow E0, so each byte is
// replaced by itself, giving three.
TEST(Utf8, LossyReplacesEachMaximalSubpart) {
  // Literals are split after an escape where a hex digit follows: \x takes as many hex digits as
  // it finds, so "\xF5" and "foo" written together would be read as \xF5f.
  const Case cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"\xE2\x82\xAC \xF0\x9F\x8E\xB5", "\xE2\x82\xAC \xF0\x9F\x8E\xB5"},
      {"Hello \xF0\x90\x80World", "Hello " + R + "World"},  // truncated 4-byte form
      {"\xF5"
       "foo\xF5\x80"
       "bar",
       R + "foo" + R + R + "bar"},  // F5 never starts a sequence
      {"\xF1"
       "foo\xF1\x80"
       "bar\xF1\x80\x80"
       "baz",
       R + "foo" + R + "bar" + R + "baz"},
      {"\xF4"
       "foo\xF4\x80"
       "bar\xF4\xBF"
       "baz",
       R + "foo" + R + "bar" + R + R + "baz"},  // above U+10FFFF
      {"\xF0\x80\x80\x80"
       "foo\xF0\x90\x80\x80"
       "bar",
       R + R + R + R +
           "foo\xF0\x90\x80\x80"
           "bar"},  // overlong
      {"\xED\xA0\x80"
       "foo\xED\xBF\xBF"
       "bar",
       R + R + R + "foo" + R + R + R + "bar"},  // surrogates
      {"\xC0\x80", R + R},
      {"\xC1\xBF", R + R},
      {"\xE0\x80\x80", R + R + R},
      {"\xE1\x80", R},  // truncated at the end: one replacement
      {"\xE2\x82", R},
      {"\xC2", R},
      {"\x80\xBF", R + R},  // stray continuation bytes: one each
      {"a\xFF"
       "b",
       "a" + R + "b"},
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF itself is valid
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::utf8_lossy(c.in), c.out) << testing::PrintToString(c.in);
    EXPECT_EQ(base::utf8_valid(c.in), c.in == c.out) << testing::PrintToString(c.in);
    // The same bytes go through the span overloads, which must agree with the string ones.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size());
    EXPECT_EQ(base::utf8_lossy(bytes), c.out);
    EXPECT_EQ(base::utf8_valid(bytes), c.in == c.out);
  }
}

TEST(Utf8, EmbeddedNulIsValid) {
  // The explicit length keeps the NUL and the b; built from the pointer alone, the string would
  // end after "a".
  const std::string s("a\0b", 3);
  EXPECT_TRUE(base::utf8_valid(s));
  EXPECT_EQ(base::utf8_lossy(s), s);
}

// Python's decoder follows the same maximal-subpart practice; compare on random byte soup rich in
// lead and continuation bytes.
TEST(Utf8, AgreesWithPythonOnRandomBytes) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  // The fixed seed, with plain remainders instead of a library distribution, gives the same inputs
  // on every run.
  std::mt19937 rng(20261216);
  // 80, 8f, 90, 9f, a0 and bf are the edges of the ranges allowed for a second byte: E0 needs a0
  // to bf, ED 80 to 9f, F0 90 to bf, F4 80 to 8f.
  const std::uint8_t alphabet[] = {'a',  0x00, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc2,
                                   0xdf, 0xe0, 0xe1, 0xed, 0xef, 0xf0, 0xf1, 0xf4, 0xf5, 0xff};
  std::vector<std::string> inputs;
  // Hex both ways, because an argument cannot hold a NUL byte and the output then does not depend
  // on Python's output encoding.
  std::vector<std::string> argv = {
      "python3", "-c",
      "import sys; [print(bytes.fromhex(a).decode(\"utf-8\", \"replace\").encode().hex()) for a in sys.argv[1:]]"};
  for (int k = 0; k < 200; ++k) {
    std::string s;
    const int len = 1 + int(rng() % 12);
    for (int i = 0; i < len; ++i) s += char(alphabet[rng() % sizeof alphabet]);
    inputs.push_back(s);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string& arg = argv.emplace_back();
    // Unsigned, so that the shift yields an index from 0 to 15: e1 gives 'e' and '1'. A negative
    // char would index before the table.
    for (unsigned char c : s) {
      arg += kHex[c >> 4];
      arg += kHex[c & 0xf];
    }
  }
  const auto python = test_support::run_tool(argv);
  ASSERT_EQ(python.status, 0) << python.err;
  const std::string& out = python.out;
  ASSERT_FALSE(out.empty());
  std::size_t pos = 0;
  for (const auto& s : inputs) {
    const std::size_t nl = out.find('\n', pos);
    // Must stop the test here: npos + 1 wraps to 0 and the next search would start over at the
    // first line.
    ASSERT_NE(nl, std::string::npos);
    const std::string expected_hex = out.substr(pos, nl - pos);
    pos = nl + 1;
    std::string got_hex;
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned char c : base::utf8_lossy(s)) {
      got_hex += kHex[c >> 4];
      got_hex += kHex[c & 0xf];
    }
    EXPECT_EQ(got_hex, expected_hex) << testing::PrintToString(s);
  }
}

}  // namespace

namespace {

TEST(Utf8, EncodesOneCodePoint) {
  // Hides the outer Case within this test, since the input here is a code point and not bytes.
  struct Case {
    char32_t c;
    const char* bytes;
  };
  const Case cases[] = {
      {U'A', "A"},
      {0xE9, "\xC3\xA9"},
      {0x20AC, "\xE2\x82\xAC"},
      {0x1D11E, "\xF0\x9D\x84\x9E"},
      {0xD800, "\xEF\xBF\xBD"},    // a lone surrogate cannot be written
      {0x110000, "\xEF\xBF\xBD"},  // past the last code point
  };
  for (const auto& c : cases) {
    // The cast is needed to print the value: C++20 deletes operator<< for char32_t on a narrow
    // stream.
    EXPECT_EQ(base::utf8_of(c.c), c.bytes) << std::hex << static_cast<uint32_t>(c.c);
    EXPECT_TRUE(base::utf8_valid(base::utf8_of(c.c)));
  }
}

}  // namespace

namespace {

// Text from a server shown to the user keeps its letters and spaces, and loses what would hide
// or reorder them.
TEST(Utf8, PrintableTextKeepsLettersAndDropsControlsAndDirectionMarks) {
  // Tab, newline and carriage return each become one space, while other controls vanish. Only the
  // ESC byte of a terminal sequence goes, so "[31m" remains as text. Broken bytes still turn into
  // U+FFFD.
  const Case cases[] = {
      {"Update to 9.9.9 now", "Update to 9.9.9 now"},
      {"Caf\xC3\xA9 \xE2\x99\xAD \xF0\x9D\x84\x9E", "Caf\xC3\xA9 \xE2\x99\xAD \xF0\x9D\x84\x9E"},  // é ♭ 𝄞
      {"abc\xE2\x80\xAE" "fdp.exe", "abcfdp.exe"},                                            // U+202E
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD" "x", "x"},                           // U+202A..D
      {"\xE2\x81\xA6" "a\xE2\x81\xA7" "b\xE2\x81\xA8" "c\xE2\x81\xA9", "abc"},                 // U+2066..9
      {"l\xE2\x80\x8Er\xE2\x80\x8F" "a\xD8\x9C", "lra"},                                       // U+200E, 200F, 061C
      {"a\tb\nc\r", "a b c "},
      {std::string("a\0b\x1B[31mc\x7F", 10), "ab[31mc"},
      {"x\xC2\x85y\xC2\x9Fz\xC2\xA0", "xyz\xC2\xA0"},  // C1 controls go, the no-break space stays
      {"bad\xFF", "bad" + R},
  };
  for (const auto& c : cases) EXPECT_EQ(base::printable_text(c.in), c.out) << c.in;
}

}  // namespace
