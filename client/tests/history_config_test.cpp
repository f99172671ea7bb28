/*
 * Pins down the exact text that write_history_json makes of a settings record: the default record
 * against a golden file and Python's JSON parser, then number forms and list order on chosen
 * values. Other tests check the defaults themselves and finite_copy, which replaces NaN and
 * infinity in a copy of the record before that copy goes to the writer. Each test builds its own
 * record, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "client/src/history/history_config.hpp"
#include "client/src/tools/magic_pen.hpp"
#include "client/src/tools/voice.hpp"
#include "client/tests/history_test_support.hpp"
#include "tests/support/run_tool.hpp"

namespace client::history {
namespace {

const std::string kGolden = std::string(TESSALINE_SOURCE_DIR) + "/client/tests/fixtures/history/default.json";

// Gives the whole line of a top-level key, with its indentation and trailing comma, or an empty
// string when the key is missing. The match needs a newline and exactly two spaces before the
// quote, so a key of the same name nested deeper is passed over.
std::string key_line(const std::string& text, const std::string& key) {
  auto pos = text.find("\n  \"" + key + "\": ");
  if (pos == std::string::npos) return {};
  // The match begins at a newline, so the search starts one past it. From pos itself it would find
  // that same newline, and the length end - pos - 1 would wrap round and return the rest of the
  // text.
  auto end = text.find('\n', pos + 1);
  return text.substr(pos + 1, end - pos - 1);
}

TEST(HistoryConfigWriter, DefaultRecordMatchesGoldenFile) {
  const std::string text = write_history_json(HistoryConfig{});
  EXPECT_EQ(text, testing::slurp(kGolden));
  // Shape: brace alone first and last, username second, the instrument picker's flag last, no final
  // newline; 126 keys at the top level.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(0, 2), "{\n");
  EXPECT_EQ(text.back(), '}');
  // The character before the last brace is not a space, so the brace stands at the left edge.
  EXPECT_NE(text[text.size() - 2], ' ');
  auto second = text.substr(2, text.find('\n', 2) - 2);
  EXPECT_EQ(second, "  \"username\": \"\",");
  auto last_nl = text.rfind('\n');
  // Starting below last_nl finds the newline before it; between the two lies the last key's line,
  // which has no comma.
  auto prev_nl = text.rfind('\n', last_nl - 1);
  EXPECT_EQ(text.substr(prev_nl + 1, last_nl - prev_nl - 1), "  \"instrument_onboarding_seen\": false");
  std::size_t keys = 0;
  // Keys of nested objects are indented by more than two spaces, so they have a space where this
  // pattern wants the quote and are not counted.
  for (std::size_t at = text.find("\n  \""); at != std::string::npos; at = text.find("\n  \"", at + 1)) ++keys;
  EXPECT_EQ(keys, 126u);
}

TEST(HistoryConfigWriter, PythonAcceptsTheText) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  testing::TempDir dir;
  HistoryConfig c;
  // A quote, a backslash, a newline and a control character all need escaping; Python's parser
  // rejects raw control characters inside a string.
  c.username = "an\"a\\\n\x01";
  c.items.push_back(HistoryItem{.id = "/tmp/é.pdf", .zoom_factor = 1.25f});
  testing::spit(dir / "h.json", write_history_json(c));
  // The path goes in as an argument and not as part of the script, so its characters need no
  // quoting for Python.
  const std::string load = "import json,sys; json.load(open(sys.argv[1], encoding='utf-8'))";
  const auto written = test_support::run_tool({"python3", "-c", load, (dir / "h.json").string()});
  EXPECT_EQ(written.status, 0) << written.err;
  const auto golden = test_support::run_tool({"python3", "-c", load, kGolden});
  EXPECT_EQ(golden.status, 0) << golden.err;
}

// Floats are written with the fewest digits that still give the same float: 0.1f becomes 0.1 and
// not 0.10000000149, the value it has when widened to double.
TEST(HistoryConfigWriter, ValueForms) {
  HistoryConfig c;
  c.last_zorv_size = 20.0f;
  c.audition_speed = 0.1f;
  c.last_pen_thickness = 1e-7f;
  c.last_text_size = 3e20f;
  c.last_chord_size = 1e13f;
  c.last_fretboard_size = 1.5e13f;
  // Written as "a", "b": the duplicate is dropped and the names are sorted, so equal choices give
  // equal text.
  c.audition_confirmed_bars = {"b", "a", "a"};
  c.instrument_profile = {shared::instrument_profile::Instrument::Voice, shared::instrument_profile::Instrument::Piano};
  c.hidden_bar_instrument = shared::score_audio::choice::Fixed{shared::score_audio::PlaybackInstrument::Piano};
  c.pedal.key_bindings = {{shared::pedal::key::Char{U'x'}, shared::pedal::PedalAction::NextPage}};
  const std::string text = write_history_json(c);
  EXPECT_EQ(key_line(text, "last_zorv_size"), "  \"last_zorv_size\": 20.0,");
  EXPECT_EQ(key_line(text, "audition_speed"), "  \"audition_speed\": 0.1,");
  EXPECT_EQ(key_line(text, "last_pen_thickness"), "  \"last_pen_thickness\": 1e-7,");
  // A whole number keeps its fractional digit also in the exponent form; a fraction does not get one.
  EXPECT_EQ(key_line(text, "last_text_size"), "  \"last_text_size\": 3.0e20,");
  EXPECT_EQ(key_line(text, "last_chord_size"), "  \"last_chord_size\": 1.0e13,");
  EXPECT_EQ(key_line(text, "last_fretboard_size"), "  \"last_fretboard_size\": 1.5e13,");
  const auto back = read_history_json(text);
  ASSERT_TRUE(back) << back.error();
  // Reading 3.0e20 must give exactly the float that was written, hence the comparison without a
  // tolerance.
  EXPECT_EQ(back->last_text_size, 3e20f);
  EXPECT_EQ(back->last_chord_size, 1e13f);
  EXPECT_NE(text.find("\"audition_confirmed_bars\": [\n    \"a\",\n    \"b\"\n  ],"), std::string::npos);
  EXPECT_NE(text.find("\"instrument_profile\": [\n    \"Piano\",\n    \"Voice\"\n  ],"), std::string::npos);
  EXPECT_NE(text.find("\"hidden_bar_instrument\": {\n    \"Fixed\": \"Piano\"\n  },"), std::string::npos);
  EXPECT_NE(text.find("\"audition_instrument\": \"Auto\","), std::string::npos);
  // A binding is written as an array of two: the key as a tagged object, then the action's name.
  EXPECT_NE(text.find("[\n        {\n          \"Char\": \"x\"\n        },\n        \"NextPage\"\n      ]"),
            std::string::npos);
  EXPECT_NE(text.find("\"min_confidence\": 0.82,"), std::string::npos);
  EXPECT_NE(text.find("\"scroll_percent\": 0.3"), std::string::npos);
}

TEST(HistoryConfigWriter, DefaultValuesOfNote) {
  HistoryConfig c;
  // A new record has nothing to migrate, so both flags start as done. A file that lacks the hosted
  // flag is treated otherwise: the manager runs that migration when it loads it.
  EXPECT_TRUE(c.hosted_migrated);
  EXPECT_TRUE(c.tip_ledger_migrated);
  EXPECT_FALSE(c.instrument_onboarding_seen);
  EXPECT_EQ(c.last_voice_color, (Rgba{255, 107, 107, 128}));
  EXPECT_EQ(c.last_highlighter_color, (Rgba{255, 255, 0, 128}));
  EXPECT_EQ(c.last_blank_page_color, (Rgb{255, 255, 255}));
  EXPECT_EQ(c.pedal, shared::pedal::PedalConfig::desktop_default());
  EXPECT_EQ(c.pedal.key_bindings.size(), 7u);
}

// Two defaults are the values other modules hold: the tools the magic pen recognises when nothing
// was chosen (its catalogue's first group), one list that the settings and the tools both read,
// and the first voice's colour at half opacity.
TEST(HistoryConfigWriter, DefaultsSharedWithTheToolsAgree) {
  namespace mp = tools::magic_pen;
  // The tools' default is the catalogue's own list, not a copy of it.
  EXPECT_EQ(&mp::default_tool_ids, &model::magic_pen::default_tool_ids);
  // Equal data pointers mean one shared array; two catalogues with equal contents would fail here.
  EXPECT_EQ(mp::catalog().data(), model::magic_pen::catalog().data());
  EXPECT_EQ(HistoryConfig{}.magic_pen_tools, mp::default_tool_ids());
  // An empty list of ids stands for "nothing chosen" and yields the default tools, which turn back
  // into the same ids.
  EXPECT_EQ(HistoryConfig{}.magic_pen_tools, mp::ids_from_tools(mp::tools_from_ids({})));
  // The stored text of the default, which settings files already written hold.
  EXPECT_EQ(HistoryConfig{}.magic_pen_tools, (std::vector<std::string>{"eraser", "text", "comment", "audio", "mover"}));
  // Voice 1 at alpha 128 has to equal the literal colour that DefaultValuesOfNote expects.
  EXPECT_EQ(HistoryConfig{}.last_voice_color, shared::markup_metrics::voice_color(1, 128));
}

// JSON has no form for NaN or infinity. A plain field falls back to its default, an optional one
// becomes empty, and a bad coordinate in a comment becomes 0.
TEST(HistoryConfigWriter, NonFiniteFloatsNeverReachTheFile) {
  HistoryConfig c;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  c.last_pen_thickness = nan;
  c.audition_speed = inf;
  c.acoustic_turn.config.min_confidence = -inf;
  c.items.push_back(HistoryItem{.id = "/a.pdf", .zoom_factor = nan});
  c.room_comments_cache["R"] = {model::CommentData{.pos = {inf, 0.5f}}};
  c.notation_toolbar_pos = Point2{nan, 4.0f};
  const HistoryConfig fixed = finite_copy(c);
  EXPECT_EQ(fixed.last_pen_thickness, 2.0f);
  EXPECT_EQ(fixed.audition_speed, 1.0f);
  EXPECT_EQ(fixed.acoustic_turn.config.min_confidence, 0.82f);
  EXPECT_FALSE(fixed.items[0].zoom_factor.has_value());
  EXPECT_EQ(fixed.room_comments_cache.at("R")[0].pos[0], 0.0f);
  // Only the bad half of a point is replaced: {inf, 0.5} becomes {0, 0.5}.
  EXPECT_EQ(fixed.room_comments_cache.at("R")[0].pos[1], 0.5f);
  EXPECT_EQ((*fixed.notation_toolbar_pos)[1], 4.0f);
  const std::string text = write_history_json(fixed);
  EXPECT_EQ(text.find("null,\n  \"last_pen"), std::string::npos);
  auto back = read_history_json(text);
  ASSERT_TRUE(back) << back.error();
}

}  // namespace
}  // namespace client::history
