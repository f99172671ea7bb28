// The strict JSON reader's failures: every failure kind with its text, and no crash on any prefix,
// corruption or nesting.
#include "base/tests/json_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace json_test;

// Holds the reader to exact error sentences, and to returning an error value on damaged or very
// deep input. A table pairs each JSON text with the type to read it as and the sentence expected,
// and read_error turns the outcome into a string to compare. After that, a written MiniSidecar is
// cut at every length and altered at every byte, and last come texts nested far beyond the depth
// limit. The tests share no state, so they can run alone or in any order.
TEST(JsonFailures, EveryKindHasItsText) {
  struct Row {
    const char* what;
    // A plain function pointer, to which the lambdas below convert because they capture nothing. A
    // lambda with a capture would not compile in a row.
    std::string (*read)(std::string_view);
    // Owned text, since some rows are put together at run time.
    std::string text;
    std::string error;
  };
  auto text_data = [](std::string_view s) { return read_error<TextData>(s); };
  auto numbers = [](std::string_view s) { return read_error<Numbers>(s); };
  auto u8 = [](std::string_view s) { return read_error<uint8_t>(s); };
  auto ints = [](std::string_view s) { return read_error<std::vector<int16_t>>(s); };
  auto pair = [](std::string_view s) { return read_error<std::pair<int, int>>(s); };
  auto arr = [](std::string_view s) { return read_error<std::array<int, 2>>(s); };
  auto str = [](std::string_view s) { return read_error<std::string>(s); };
  auto boolean = [](std::string_view s) { return read_error<bool>(s); };
  // The object counts as one level, so 126 arrays inside it make 127, which the default limit
  // still takes. The read then fails on the type instead, as id wants a string and finds a
  // sequence.
  std::string deep_ok = std::string(R"({"id":)") + std::string(126, '[') + std::string(126, ']') + "}";
  // One array more makes 128 levels, and the depth error is then reported in place of the type
  // error for id.
  std::string deep_bad = std::string(R"({"id":)") + std::string(127, '[') + std::string(127, ']') + "}";
  // The rows also fix which fault wins when a text has several: a repeated color is named although
  // author is absent too. An array shorter than the record reports its length, 6 against 7, while
  // a longer one ends in trailing characters. The integer 18446744073709551616 is 2^64, one past
  // u64, so it is read as a floating point and refused by type, not by value. The text (read)
  // stands for a read that succeeded.
  const std::vector<Row> rows = {
      {"a repeated key", text_data, R"({"id":"a","color":[1,2,3,4],"color":[1,2,3,4]})", "duplicate field `color`"},
      {"a missing required field", text_data,
       R"({"id":"t1","author":"ann","page_index":3,"pos":[0.5,0.25],"text":"hi","color":[255,0,0,255]})",
       "missing field `size`"},
      {"the first missing field in declaration order", text_data, R"({"size":1})", "missing field `id`"},
      {"an array one element short", text_data, R"(["t1","ann",3,[0.5,0.25],"hi",[255,0,0,255]])",
       "invalid length 6, expected struct TextData with 7 elements"},
      {"an empty array", text_data, "[]", "invalid length 0, expected struct TextData with 7 elements"},
      {"an array one element long", text_data, R"(["t1","ann",3,[0.5,0.25],"hi",[255,0,0,255],20.0,1])",
       "trailing characters"},
      {"a record given as a string", text_data, R"("x")", "invalid type: string \"x\", expected struct TextData"},
      {"a record given as true", text_data, "true", "invalid type: boolean `true`, expected struct TextData"},
      {"a field of the wrong type", text_data, R"({"id":5})", "invalid type: integer `5`, expected a string"},
      {"a nesting of 128 levels", text_data, deep_bad, "recursion limit exceeded"},
      {"a nesting of 127 levels is read (the field is skipped)", text_data, deep_ok,
       "invalid type: sequence, expected a string"},
      {"u8 above its width", u8, "256", "invalid value: integer `256`, expected u8"},
      {"u8 below zero", u8, "-1", "invalid value: integer `-1`, expected u8"},
      {"a fraction for an integer", u8, "1.5", "invalid type: floating point `1.5`, expected u8"},
      {"a whole float for an integer", u8, "1.0", "invalid type: floating point `1`, expected u8"},
      {"a string for an integer", u8, R"("1")", "invalid type: string \"1\", expected u8"},
      {"null for an integer", u8, "null", "invalid type: null, expected u8"},
      {"i16 above its width", ints, "[1,32768]", "invalid value: integer `32768`, expected i16"},
      {"i16 below its width", ints, "[-32769]", "invalid value: integer `-32769`, expected i16"},
      {"i8 out of width in a record", numbers, R"({"u8":0,"i8":-129})", "invalid value: integer `-129`, expected i8"},
      {"u16 out of width", numbers, R"({"u8":0,"i8":0,"u16":65536})", "invalid value: integer `65536`, expected u16"},
      {"u32 out of width", numbers, R"({"u8":0,"i8":0,"u16":0,"i16":0,"u32":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {"i32 out of width", numbers, R"({"u8":0,"i8":0,"u16":0,"i16":0,"u32":0,"i32":2147483648})",
       "invalid value: integer `2147483648`, expected i32"},
      {"u64 below zero", numbers, R"({"u8":0,"i8":0,"u16":0,"i16":0,"u32":0,"i32":0,"u64":-1})",
       "invalid value: integer `-1`, expected u64"},
      {"i64 above its width", numbers,
       R"({"u8":0,"i8":0,"u16":0,"i16":0,"u32":0,"i32":0,"u64":0,"i64":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"an integer beyond u64 is a float", numbers,
       R"({"u8":0,"i8":0,"u16":0,"i16":0,"u32":0,"i32":0,"u64":18446744073709551616})",
       "invalid type: floating point `18446744073709552000`, expected u64"},
      {"a bool as a number", boolean, "1", "invalid type: integer `1`, expected a boolean"},
      {"a tuple too short", pair, "[1]", "invalid length 1, expected a tuple of size 2"},
      {"a tuple too long", pair, "[1,2,3]", "trailing characters"},
      {"an array too short", arr, "[1]", "invalid length 1, expected an array of length 2"},
      {"a sequence given as a map", ints, "{}", "invalid type: map, expected a sequence"},
      {"a string given as a sequence", str, "[]", "invalid type: sequence, expected a string"},
      {"a string with control escapes in the error", str, "\"a\\\"\\n\"", "(read)"},
      {"trailing characters", u8, "1 2", "trailing characters at line 1 column 3"},
      {"a trailing word", text_data, std::string(kTextObject) + "\n x", "trailing characters at line 2 column 2"},
      {"a number out of range", u8, "1e400", "number out of range at line 1 column 5"},
  };
  for (const auto& r : rows) {
    // EXPECT lets the remaining rows run after a mismatch, so the row's name is printed to tell
    // which one failed.
    EXPECT_EQ(r.read(r.text), r.error) << r.what;
  }
  EXPECT_EQ(read_error<std::string>(R"(5)"), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(read_error<uint8_t>(R"("a\"b")"), "invalid type: string \"a\\\"b\", expected u8");
}

TEST(JsonFailures, EveryPrefixAndCorruptionGivesAnErrorValue) {
  MiniSidecar s;
  s.pdf_path = "a.pdf";
  s.embedded_pdf = std::vector<uint8_t>{1, 2, 3};
  s.texts["t"] = TextData{"t", "a", 1, {1, 2}, "x", {1, 2, 3, 4}, 5};
  s.comments["c"] = CommentData{"c", "a", 1, {1, 2}, "x", {1, 2, 3, 4}, 9};
  s.lh_stamps["z"] = ZorvStampData{"z", "a", 1, {1, 2}, ZorvFinger::Two, {}, 3};
  s.private_comments = {"p"};
  const std::string text = base::json::write_pretty(s);
  // The whole text must read first, or the prefixes below could fail for reasons other than being
  // cut.
  ASSERT_TRUE(base::json::read<MiniSidecar>(text).has_value());
  // Goes from the empty text to all but the last character. The longest prefix fails because it
  // lacks the closing brace, so the loop relies on write_pretty ending there: with a final
  // newline, the text cut by one would still be a whole document.
  for (std::size_t n = 0; n < text.size(); ++n) {
    EXPECT_FALSE(base::json::read<MiniSidecar>(text.substr(0, n)).has_value()) << n;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (char c : {'"', '{', ']', '9', 'x', '\0'}) {
      // A fresh copy keeps the damage to one byte. Some changes leave valid JSON, such as one
      // digit turned into 9, so the outcome itself can't be asserted.
      std::string t = text;
      t[i] = c;
      (void)base::json::read<MiniSidecar>(t);  // a value or an error, never a crash
    }
  }
}

TEST(JsonFailures, DeepNestingDoesNotExhaustTheStack) {
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  EXPECT_EQ(read_error<std::vector<int>>(deep), "recursion limit exceeded");
  const std::string deep_obj = [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "{\"a\":";
    return s;
  }();
  // These objects are never closed, so a depth error rather than one about the end of the text
  // shows that the reader stops on the way down.
  EXPECT_EQ(read_error<TextData>(deep_obj), "recursion limit exceeded");
}
