// The strict JSON reader: a type's own form, required and hooked keys, reading options, and
// characters written and read as one-character strings.
#include "base/tests/json_test_support.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

using namespace json_test;

// Reads small records whose types change the reader's usual rules, and checks both the values and
// the errors that result. Metronome holds a part that accepts more than one form, Settings mixes
// defaulted, required and hooked keys, and KeyBinding uses characters as a value and as map keys.
// The same Settings texts are also read with options that refuse repeated map keys or move the
// depth limit.
TEST(JsonCustom, ATypeMayReadItsOwnForm) {
  auto m = base::json::read<Metronome>(R"({"pulse":{"bpm":"fast","beats":3,"x":[1]},"on":true})");
  ASSERT_TRUE(m.has_value()) << m.error();
  EXPECT_EQ(m->pulse.bpm, 120);
  EXPECT_EQ(m->pulse.beats, 3);
  EXPECT_TRUE(m->on);
  auto n = base::json::read<Metronome>(R"({"pulse":7,"on":false})");
  ASSERT_TRUE(n.has_value()) << n.error();
  EXPECT_EQ(n->pulse.beats, 4);
  EXPECT_EQ(read_error<Metronome>(R"({"pulse":{"bpm":1,"bpm":2},"on":true})"), "duplicate field `bpm`");
  // The default writer still applies (no custom writer declared).
  EXPECT_EQ(base::json::write(*m), R"({"pulse":{"bpm":120,"beats":3},"on":true})");
}

namespace {

// Every field defaulted but one; one key read by the record's own hook, leniently.
struct Settings {
  std::string name;
  // The three possible sources give different numbers, so a test can tell them apart: 3 from this
  // initialiser, 9 from tessaline_default and 1 from the hook's fallback.
  uint8_t level = 3;
  std::map<std::string, int> counts;
  TESSALINE_RECORD(Settings, name, level, counts)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted(), base::required("name"), base::hooked("level"))
  static Settings tessaline_default() { return {"", 9, {}}; }
  static bool tessaline_json_field(base::json::Cursor& c, Settings& out, std::string_view key) {
    // Fails if the hook is called for a key other than the one named in base::hooked.
    EXPECT_EQ(key, "level");
    base::json::read_or<uint8_t>(c, out.level, 1);
    return true;
  }
};

}  // namespace

TEST(JsonOptions, RequiredKeysHookedKeysAndReadingOptions) {
  auto s = base::json::read<Settings>(R"({"name":"a"})");
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(s->level, 9);  // the missing key takes the record's default
  EXPECT_EQ(read_error<Settings>(R"({"level":2})"), "missing field `name`");
  EXPECT_EQ(base::json::read<Settings>(R"({"name":"a","level":"high"})")->level, 1);  // the hook's fallback
  // The array form goes through the hook as well: [7] is no uint8_t, so level falls back to 1. The
  // absent third element, counts, is accepted because it has a default.
  EXPECT_EQ(base::json::read<Settings>(R"(["a",[7]])")->level, 1);
  EXPECT_EQ(read_error<Settings>(R"({"name":"a","level":2,"level":3})"), "duplicate field `level`");

  const std::string repeated = R"({"name":"a","counts":{"k":1,"k":2}})";
  // By default the last value of a repeated map key wins, unlike a repeated field, which is an
  // error.
  EXPECT_EQ(base::json::read<Settings>(repeated)->counts.at("k"), 2);
  auto strict = base::json::read<Settings>(repeated, {.repeated_map_key_fails = true});
  ASSERT_FALSE(strict.has_value());
  EXPECT_EQ(strict.error(), "duplicate key `k`");

  // The object and depth - 1 arrays inside it.
  const auto nested = [](int depth) {
    // The depth must be at least 1. The key x is no field of the record, yet the arrays under it
    // still count towards the limit.
    return R"({"name":"a","x":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  EXPECT_TRUE(base::json::read<Settings>(nested(127)).has_value());
  // Tests for a prefix, which leaves room for a position after the sentence.
  EXPECT_EQ(base::json::read<Settings>(nested(128)).error().rfind("recursion limit exceeded", 0), 0u);
  EXPECT_TRUE(base::json::read<Settings>(nested(128), {.max_depth = 128}).has_value());
  EXPECT_FALSE(base::json::read<Settings>(nested(129), {.max_depth = 128}).has_value());
}

namespace {

struct KeyBinding {
  char32_t key;
  std::map<char32_t, std::string> actions;
  TESSALINE_RECORD(KeyBinding, key, actions)
  bool operator==(const KeyBinding&) const = default;
};

TEST(JsonChar, WrittenAndReadAsOneCharacterStrings) {
  const KeyBinding b{U'\u00e9', {{U'a', "next"}, {U'\U0001D11E', "clef"}}};
  const std::string text = base::json::write(b);
  // Characters beyond ASCII are expected as raw UTF-8 and not as escapes. The clef takes four
  // bytes but is still one character.
  EXPECT_EQ(text, "{\"key\":\"\u00e9\",\"actions\":{\"a\":\"next\",\"\U0001D11E\":\"clef\"}}");
  auto back = base::json::read<KeyBinding>(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, b);
}

TEST(JsonChar, RefusesAnythingButOneCharacter) {
  struct Case {
    const char* text;
    const char* error_part;
  };
  // Covers too many characters, none, a number, and a bad map key. The number 97 is the code of
  // the letter a and is refused all the same.
  const Case cases[] = {
      {R"({"key":"ab","actions":{}})", "expected a character"},
      {R"({"key":"","actions":{}})", "expected a character"},
      {R"({"key":97,"actions":{}})", "invalid type"},
      {R"({"key":"a","actions":{"xy":"next"}})", "expected a character"},
  };
  for (const auto& c : cases) {
    auto r = base::json::read<KeyBinding>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(r.error().find(c.error_part), std::string::npos) << c.text << " -> " << r.error();
  }
}

}  // namespace
