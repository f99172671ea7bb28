/*
 * Feeds JSON texts to read_history_json and compares what comes back: a HistoryConfig when the
 * text is accepted, a message with its place when it is refused. Two small helpers give the
 * shortest accepted text and the record it reads as, and the tables build on them, so a change to
 * either shifts expected columns or results in many rows. Several limits are tested from both
 * sides, with the last accepted value in one test and the first refused one in another. The tests
 * share no mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <string>
#include <string_view>

#include "client/src/history/history.hpp"
#include "client/src/history/history_config.hpp"

namespace client::history {
namespace {

// A minimal readable file with `extra` members added after the two required keys.
std::string with(const std::string& extra) {
  // `extra` is the text of one or more members without a leading comma; the comma is added here,
  // and left out for an empty `extra` because a trailing comma is a syntax error. The fixed
  // opening is 28 characters long and the separator two, so the first character of `extra` stands
  // at column 31. The columns expected in the tables count on that: for `"show_tip_bar": "yes"`
  // the value ends at column 51.
  return R"({"username": "", "items": [])" + (extra.empty() ? std::string() : ", " + extra) + "}";
}

// The record that `with("")` must read as: the defaults of HistoryConfig with three flags set to
// what a file lacking their keys gives. Rows that expect a value to be ignored or replaced by its
// default compare with this whole record, so a side effect on another key shows up as well.
HistoryConfig bare() {
  HistoryConfig c;
  // A file without the two migration keys counts as not yet migrated.
  c.hosted_migrated = false;
  c.tip_ledger_migrated = false;
  // Unlike the two flags above, this one reads as true when its key is absent.
  c.instrument_onboarding_seen = true;
  return c;
}

// Each text must be refused as a whole, with no record given back. The rows cover broken syntax,
// missing and repeated keys, wrong types, numbers outside their range, array forms of the wrong
// length and nesting that goes too deep.
TEST(HistoryReader, RejectionTable) {
  // The names in the order the message lists them, old spellings included. Matching respects case:
  // `azure` is in the list, yet `Azure` is refused, and `darkrosewood` is refused although
  // `DarkRosewood` is accepted. A theme name added to the reader has to be added here at the same
  // position.
  const std::string kThemes =
      "`DarkRosewood`, `IvoryWhite`, `SonataGold`, `Spruce`, `Nocturn`, `Cantabile`, `SmoothSpruce`, `Sonata`, "
      "`SontaGold`, `Soundboard`, `cantabile`, `sonata`, `sonata_gold`, `sonta_gold`, `TexturedSpruce`, `spruce`, "
      "`spruce_textured`, `Nocturne`, `azure`, `cyanotype`, `nocturn`, `nocturne`";
  const struct {
    const char* what;
    std::string text;
    // Either the whole message, place included, or the message without its place. The loop below
    // tells the two apart by looking for " at line " in this string.
    std::string error;
  } cases[] = {
      {"empty object", "{}", "missing field `username`"},
      {"missing items", R"({"username": ""})", "missing field `items`"},
      {"missing username", R"({"items": []})", "missing field `username`"},
      {"not JSON", "{\"username\": \"\", \"items\": [],}",
       "syntax error while parsing object key - unexpected '}'; expected string literal at line 1 column 30"},
      {"trailing text", with("") + " x", "trailing characters at line 1 column 31"},
      {"two values", with("") + " {}", "trailing characters at line 1 column 31"},
      {"a string", "\"hello\"", "invalid type: string \"hello\", expected struct HistoryConfig"},
      {"null", "null", "invalid type: null, expected struct HistoryConfig"},
      {"empty text", "",
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 column "
       "1"},
      {"duplicate known key", with(R"("show_tip_bar": true, "show_tip_bar": false)"), "duplicate field `show_tip_bar`"},
      {"a tip ledger entry's key given twice", with(R"("tip_ledger": {"main": {"open": true, "open": false}})"),
       "duplicate field `open`"},
      {"duplicate username", R"({"username": "", "username": "b", "items": []})", "duplicate field `username`"},
      {"bool as string", with(R"("show_tip_bar": "yes")"), "invalid type: string \"yes\", expected a boolean"},
      {"integer null", with(R"("audition_bpm": null)"), "invalid type: null, expected u16"},
      {"integer with fraction", with(R"("audition_bpm": 100.5)"), "invalid type: floating point `100.5`, expected u16"},
      {"integer negative", with(R"("audition_bpm": -1)"), "invalid value: integer `-1`, expected u16"},
      {"integer too large", with(R"("audition_bpm": 70000)"), "invalid value: integer `70000`, expected u16"},
      {"integer with exponent", with(R"("audition_bpm": 1e2)"), "invalid type: floating point `100`, expected u16"},
      {"u8 too large", with(R"("last_voice": 256)"), "invalid value: integer `256`, expected u8"},
      {"colour too short", with(R"("last_pen_color": [1, 2, 3])"), "invalid length 3, expected an array of length 4"},
      {"colour too long", with(R"("last_pen_color": [1, 2, 3, 4, 5])"), "trailing characters"},
      {"colour byte too large", with(R"("last_pen_color": [1, 2, 3, 256])"),
       "invalid value: integer `256`, expected u8"},
      {"rgb with four", with(R"("last_blank_page_color": [1, 2, 3, 4])"), "trailing characters"},
      {"pair with three", with(R"("notation_toolbar_pos": [1, 2, 3])"), "trailing characters"},
      {"theme in lower case", with(R"("theme": "darkrosewood")"),
       "unknown variant `darkrosewood`, expected one of " + kThemes},
      {"theme unknown", with(R"("theme": "Azure")"), "unknown variant `Azure`, expected one of " + kThemes},
      {"enum unknown", with(R"("page_view_mode": "Double")"),
       "unknown variant `Double`, expected one of `Single`, `TwoPage`, `Book`"},
      {"enum as number", with(R"("page_view_mode": 1)"), "invalid type: integer `1`, expected a variant name"},
      {"variant with value as string", with(R"("hidden_bar_instrument": "Fixed")"),
       "invalid type: unit variant, expected newtype variant"},
      {"variant unknown instrument", with(R"("hidden_bar_instrument": {"Fixed": "Flute"})"),
       "unknown variant `Flute`, expected one of `ClassicalGuitar`, `Piano`, `Violin`"},
      {"metronome not an object", with(R"("metronome": 5)"),
       "invalid type: integer `5`, expected struct MetronomeConfig"},
      {"ramp every as string", with(R"("metronome": {"ramp": {"every": "Bars"}})"),
       "invalid type: unit variant, expected newtype variant"},
      {"chord missing root", with(R"("last_chord": {})"), "missing field `root`"},
      {"pitch missing accidental",
       with(R"("last_chord": {"root": {"letter": "C"}, "kind": "Major", "alterations": []})"),
       "missing field `accidental`"},
      {"hairpin style missing dashed", with(R"("last_hairpin_guide_style": {})"), "missing field `dashed`"},
      {"staff armed missing clef", with(R"("last_staff_armed": {})"), "missing field `clef`"},
      {"staff armed missing space",
       with(R"("last_staff_armed": {"clef": "Bass", "value": "Half", "dotted": false, "rest": false, "chord": false,
                "accidental": "None", "color": [1, 2, 3, 4]})"),
       "missing field `space`"},
      {"staff armed array of eight",
       with(R"("last_staff_armed": ["Bass", null, "Half", false, false, false, "None", [1, 2, 3, 4]])"),
       "invalid length 8, expected struct StaffArmed with 9 elements"},
      {"staff armed array of ten",
       with(R"("last_staff_armed": ["Bass", null, "Half", false, false, false, "None", [1, 2, 3, 4], 6, 7])"),
       "invalid length 10, expected struct StaffArmed with 9 elements"},
      {"ruler config missing beats",
       with(R"("last_metric_ruler_config": {"subdivision": "Eighth", "show_labels": false, "hemiola": false})"),
       "missing field `num_beats`"},
      {"sync mark null", with(R"("score_overrides_sync": {"a": null})"),
       "invalid type: null, expected struct OverrideSyncMark"},
      {"sync mark array too long", with(R"("score_overrides_sync": {"a": [1, true, 3]})"), "trailing characters"},
      {"connected user missing time", with(R"("connected_users": [{"username": "bo"}])"),
       "missing field `last_connected`"},
      {"item missing tags", R"({"username": "", "items": [{"id": "x", "item_type": "LocalPdf", "last_accessed": 1}]})",
       "missing field `tags`"},
      {"item type in lower case",
       R"({"username": "", "items": [{"id": "x", "item_type": "localpdf", "last_accessed": 1, "tags": []}]})",
       "unknown variant `localpdf`, expected `LocalPdf` or `RemoteRoom`"},
      {"item missing its kind", R"({"username": "", "items": [{"id": "x", "last_accessed": 1, "tags": []}]})",
       "missing field `item_type`"},
      // The kind is a string and the entry an object: no other form of either is read.
      {"item type as a one-key object",
       R"({"username": "", "items": [{"id": "x", "item_type": {"LocalPdf": null}, "last_accessed": 1, "tags": []}]})",
       "invalid type: map, expected a string"},
      {"item as an array of its thirteen values",
       R"({"username": "", "items": [["x", "RemoteRoom", 1, [], null, null, null, false, false, [], null, null, 0]]})",
       "invalid type: sequence, expected struct HistoryItem"},
      {"item duplicate key",
       R"({"username": "", "items": [{"id": "x", "id": "y", "item_type": "LocalPdf", "last_accessed": 1, "tags": []}]})",
       "duplicate field `id`"},
      {"array too short", R"([""])", "invalid length 1, expected struct HistoryConfig with 126 elements"},
      {"array too long",
       "[\"\", []" + std::string(124, ' ') +
           [] {
             std::string s;
             // With the two values before them, 125 nulls make 127, one more than the 126 the
             // record has. The message expected is nevertheless about the third value, so this row
             // also shows that a bad element is reported before the surplus is noticed.
             for (int i = 0; i < 125; ++i) s += ", null";
             return s;
           }() +
           "]",
       // (the third value, null, is no theme: the elements are read in order)
       "invalid type: null, expected a theme name"},
      // The record's own object is the first level: 128 brackets inside it make 129 levels.
      {"nesting of 129", with(R"("unknown": )" + std::string(128, '[') + std::string(128, ']')),
       "recursion limit exceeded"},
      {"nesting of 129 through known records",
       with(R"("pedal": {"unknown": )" + std::string(127, '[') + std::string(127, ']') + "}"),
       "recursion limit exceeded"},
      {"byte-order mark", "\xEF\xBB\xBF" + with(""), "The settings text begins with a byte-order mark at line 1 column 1"},
      {"invalid UTF-8", "{\"username\": \"\xff\", \"items\": []}",
       "syntax error while parsing value - invalid string: ill-formed UTF-8 byte at line 1 column 15"},
      {"lenient key with bad syntax", with(R"("pedal": {"enabled": tru})"),
       "syntax error while parsing value - invalid literal at line 1 column 55"},
      {"pulse key given twice",
       with(R"("metronome": {"pulse": {"mute_glow_in_silence": true, "mute_glow_in_silence": false}})"),
       "duplicate field `mute_glow_in_silence`"},
      {"pulse key given twice, the first bad", with(R"("metronome": {"pulse": {"gap_pattern": 5, "gap_pattern": "None"}})"),
       "duplicate field `gap_pattern`"},
      // A number beyond a double's range is a number all the same: an integer key refuses it as a
      // float, and a text wrong elsewhere is refused for that.
      {"integer beyond a double's range", with(R"("audition_bpm": 1e400)"), "invalid type: floating point `inf`, expected u16"},
      {"beyond a double's range beside a syntax error", with(R"("future": 1e400, "show_tip_bar": tru)"),
       "syntax error while parsing value - invalid literal at line 1 column 67"},
      {"marker-like key beside a repeated known key",
       with(R"("\u0001repeated-keys": [], "show_tip_bar": true, "show_tip_bar": true)"),
       "duplicate field `show_tip_bar`"},
  };
  // Every rejection ends with where it was found; the cases name the place only where the
  // syntax decides it.
  const std::regex place(" at line [0-9]+ column [0-9]+$");
  // Two checks for each row: the message must end with a place, and its wording must match. The
  // first applies even where the row leaves the place out, so a rejection that loses its line and
  // column fails here whatever the row expects.
  for (const auto& c : cases) {
    auto r = read_history_json(c.text);
    // This has to stop the test, not just record a failure, since the lines below read the error
    // and an accepted text has none.
    ASSERT_FALSE(r) << c.what;
    EXPECT_TRUE(std::regex_search(r.error(), place)) << c.what << ": " << r.error();
    const bool placed = c.error.find(" at line ") != std::string::npos;
    EXPECT_EQ(placed ? r.error() : std::regex_replace(r.error(), place, ""), c.error) << c.what;
  }
}

// The line and column of a rejection: the last character of the value or key it was found at,
// or the closing bracket of the object or array that lacks what it needs.
TEST(HistoryReader, ARejectionNamesItsLineAndColumn) {
  const struct {
    const char* what;
    std::string text;
    std::string error;
  } cases[] = {
      {"a bool given a string", R"({"username": "", "items": [], "show_tip_bar": "yes"})",
       "invalid type: string \"yes\", expected a boolean at line 1 column 51"},
      {"an integer too large on line 4", "{\n  \"username\": \"\",\n  \"items\": [],\n  \"audition_bpm\": 70000\n}",
       "invalid value: integer `70000`, expected u16 at line 4 column 23"},
      {"items missing", R"({"username": ""})", "missing field `items` at line 1 column 16"},
      {"username given twice", R"({"username": "", "username": "b", "items": []})",
       "duplicate field `username` at line 1 column 27"},
      {"an array form too short", R"([""])", "invalid length 1, expected struct HistoryConfig with 126 elements at line 1 column 4"},
      {"a theme in lower case after an escaped quote",
       R"({"username": "a\"b", "items": [], "theme": "darkrosewood"})",
       "unknown variant `darkrosewood`, expected one of"},
  };
  // Nesting: where the 129th level opens (the record's own object is the first).
  const std::string deep = with(R"("unknown": )" + std::string(128, '[') + std::string(128, ']'));
  // The search starts at index 30 to pass over the bracket of `items` at index 26. It finds the
  // first bracket of the unknown value at index 41, which is column 42 and opens level 2. Level
  // 129 is opened 127 brackets later, at column 169, which is the index 41 plus 128.
  EXPECT_EQ(read_history_json(deep).error(),
            "recursion limit exceeded at line 1 column " + std::to_string(deep.find('[', 30) + 128));
  for (const auto& c : cases) {
    auto r = read_history_json(c.text);
    ASSERT_FALSE(r) << c.what;
    // The theme row holds just the beginning of its message, because the full list of names
    // follows it. It is picked out by the start of its `what` text, so renaming that row would
    // send it to the exact comparison and make it fail.
    if (std::string_view(c.what).rfind("a theme", 0) == 0) {
      EXPECT_EQ(r.error().rfind(c.error, 0), 0u) << r.error();
      // The escaped quote in the username takes two columns, the backslash and the quote, as
      // columns count the characters of the text and not those of the decoded string. Counted that
      // way, the closing quote of `darkrosewood` is at column 57; counting the decoded quote as
      // one would give 56.
      EXPECT_TRUE(r.error().ends_with(" at line 1 column 57")) << r.error();
    } else {
      EXPECT_EQ(r.error(), c.error) << c.what;
    }
  }
}

// Each text must be accepted, and the row's check then looks at the record. Three outcomes appear
// side by side: a value read as written, a bad value replaced by a default while the rest of the
// file is kept, and a value changed to fit its range or cleaned of repeats.
TEST(HistoryReader, AcceptanceTable) {
  // Each check is a lambda without captures, kept as a plain function.
  using Check = void (*)(const HistoryConfig&);
  const struct {
    const char* what;
    std::string text;
    // Runs after the text has been accepted and receives the record that was read. A failure
    // inside it does not end the loop, so later rows are still tried.
    Check check;
  } cases[] = {
      {"bare record", with(""), [](const HistoryConfig& c) { EXPECT_EQ(c, bare()); }},
      {"staff armed without a time, and as an array of nine",
       with(R"("last_staff_armed": {"space": 8, "clef": "Alto", "value": "Eighth", "dotted": true, "rest": false,
                "chord": true, "accidental": "Flat", "color": [1, 2, 3, 4]})"),
       [](const HistoryConfig& c) {
         namespace sb = shared::staff_bar;
         // The values stand in the same order as in the nine-element array form read below. The
         // object text has no `time`, which is allowed and gives an empty optional, whereas
         // leaving out `space` or `clef` rejects the file. The integer 8 given for `space` is read
         // as the float 8.
         const sb::StaffArmed want{sb::Clef::Alto, std::nullopt, shared::metronome::NoteValue::Eighth, true, false,
                                   true, sb::StaffAccidental::Flat, {1, 2, 3, 4}, 8.0f};
         EXPECT_EQ(c.last_staff_armed, want);
         // The same record in its array form, this time with a time signature. All nine places
         // have to be filled here: arrays of eight and of ten are refused in the rejection table.
         auto array = read_history_json(
             with(R"("last_staff_armed": ["Alto", {"num": 6, "den": 8}, "Eighth", true, false, true, "Flat", [1, 2, 3, 4], 8])"));
         ASSERT_TRUE(array) << array.error();
         sb::StaffArmed timed = want;
         // The time is the one thing that differs between the two texts, so the object and array
         // forms must agree on all the other values.
         timed.time = sb::TimeSig{6, 8};
         EXPECT_EQ(array->last_staff_armed, timed);
       }},
      {"bare array form", R"(["", []])", [](const HistoryConfig& c) { EXPECT_EQ(c, bare()); }},
      {"array form with a third element", R"(["ana", [], "Nocturn"])",
       [](const HistoryConfig& c) {
         // The array form gives values by position, and the third place is the theme. Two elements
         // are the least that is accepted; places after the last one given read as if their keys
         // were absent.
         EXPECT_EQ(c.username, "ana");
         EXPECT_EQ(c.theme, theme::AppTheme::Nocturn);
       }},
      {"unknown key ignored", with(R"("future_key": {"a": [1, {"b": null}]})"),
       [](const HistoryConfig& c) { EXPECT_EQ(c, bare()); }},
      {"unknown key repeated is still ignored", with(R"("future": 1, "future": 2)"),
       [](const HistoryConfig& c) { EXPECT_EQ(c, bare()); }},
      {"nesting of 128 in an unknown key", with(R"("unknown": )" + std::string(127, '[') + std::string(127, ']')),
       [](const HistoryConfig& c) { EXPECT_EQ(c, bare()); }},
      {"nesting of 128 through known records",
       with(R"("pedal": {"unknown": )" + std::string(126, '[') + std::string(126, ']') + "}"),
       [](const HistoryConfig& c) { EXPECT_EQ(c, read_history_json(with(R"("pedal": {})")).value()); }},
      {"minus zero integer", with(R"("audition_bpm": -0)"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.audition_bpm, 0); }},
      {"float from integer", with(R"("audition_speed": 2)"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.audition_speed, 2.0f); }},
      {"signed 64-bit negative", with(R"("favorite_tools_changed_at_ms": -5)"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.favorite_tools_changed_at_ms, -5); }},
      {"tip ledger entry as an object", with(R"("tip_ledger": {"main": {"seen": ["b", "a"], "open": true}})"),
       [](const HistoryConfig& c) {
         // The file lists "b" before "a" and the entry equals one built from "a" and "b", so the
         // order in which tips were written does not survive reading.
         EXPECT_EQ(c.tip_ledger.at("main"), (TipLedgerEntry{{"a", "b"}, true}));
       }},
      {"tip ledger entry as a two-element array", with(R"("tip_ledger": {"piano": [["Pedal tip"], true]})"),
       [](const HistoryConfig& c) {
         // In the array form of an entry the seen tips come first and the open flag second.
         EXPECT_EQ(c.tip_ledger.at("piano"), (TipLedgerEntry{{"Pedal tip"}, true}));
       }},
      {"tip ledger entry with its keys missing", with(R"("tip_ledger": {"guitar": {}, "violin": {"open": true}})"),
       [](const HistoryConfig& c) {
         // Neither key of an entry is required: a missing `seen` reads as empty and a missing
         // `open` as false, each independently of the other.
         EXPECT_EQ(c.tip_ledger.at("guitar"), (TipLedgerEntry{{}, false}));
         EXPECT_EQ(c.tip_ledger.at("violin"), (TipLedgerEntry{{}, true}));
       }},
      {"old theme name", with(R"("theme": "cyanotype")"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.theme, theme::AppTheme::Nocturn); }},
      {"old spruce name", with(R"("theme": "spruce_textured")"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.theme, theme::AppTheme::Spruce); }},
      {"flash style number", with(R"("markup_arrival_flash_style": 5)"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.markup_arrival_flash_style, model::MarkupArrivalFlashStyle::vibrant); }},
      {"flash style object form", with(R"("markup_arrival_flash_style": {"off": null})"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.markup_arrival_flash_style, model::MarkupArrivalFlashStyle::off); }},
      {"flash style subtle", with(R"("markup_arrival_flash_style": "subtle")"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.markup_arrival_flash_style, model::MarkupArrivalFlashStyle::subtle); }},
      {"export format unknown", with(R"("export_format": "Pdf")"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.export_format, score_reader::musicxml::ExportFormat::Mxl); }},
      {"export format midi", with(R"("export_format": "Midi")"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.export_format, score_reader::musicxml::ExportFormat::Midi); }},
      {"hands free not an object", with(R"("hands_free": 5)"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.hands_free, model::HandsFreePrefs{}); }},
      {"hands free one bad gesture resets all",
       with(R"("hands_free": {"config": {"sensitivity": {"long_blink": "High"}, "mapping": {"lip_left": "Jump"}}})"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.hands_free, model::HandsFreePrefs{}); }},
      {"hands free partial", with(R"("hands_free": {"config": {"mapping": {"long_blink": "Disabled"}}})"),
       [](const HistoryConfig& c) {
         // One gesture is given and the others are absent. Absent keys take their own defaults,
         // unlike a bad value, which resets the whole of `hands_free` as the row with the unknown
         // action `Jump` shows.
         EXPECT_EQ(c.hands_free.config.mapping.long_blink, shared::gesture::NavAction::Disabled);
         EXPECT_EQ(c.hands_free.config.mapping.lip_right, shared::gesture::NavAction::ScrollDown);
         EXPECT_EQ(c.hands_free.config.mapping.scroll_percent, 0.3f);
       }},
      {"hands free duplicate inside falls back", with(R"("hands_free": {"config": {}, "config": {}})"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.hands_free, model::HandsFreePrefs{}); }},
      {"instrument profile null", with(R"("instrument_profile": null)"),
       [](const HistoryConfig& c) { EXPECT_TRUE(c.instrument_profile.empty()); }},
      {"instrument profile filters", with(R"("instrument_profile": ["Voice", "Flute", "guitar", "Piano", "Voice"])"),
       [](const HistoryConfig& c) {
         // Of the five names, "Flute" is unknown and "guitar" is in the wrong case, so both are
         // dropped, and the second "Voice" adds nothing. Piano comes before Voice although the
         // file has them the other way round. This leniency covers unknown strings alone: a number
         // in the list empties the whole profile, as the next row shows.
         EXPECT_EQ(c.instrument_profile,
                   (shared::instrument_profile::InstrumentProfile{shared::instrument_profile::Instrument::Piano,
                                                                  shared::instrument_profile::Instrument::Voice}));
       }},
      {"instrument profile with a number", with(R"("instrument_profile": ["Piano", 3])"),
       [](const HistoryConfig& c) { EXPECT_TRUE(c.instrument_profile.empty()); }},
      {"pedal bad gives desktop default", with(R"("pedal": {"debounce_ms": "fast"})"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.pedal, shared::pedal::PedalConfig::desktop_default()); }},
      {"pedal missing bindings gives nine, normalised", with(R"("pedal": {"debounce_ms": 5})"),
       [](const HistoryConfig& c) {
         // A `pedal` object without `key_bindings` gets a set of nine, and that holds although
         // another key of the object was given.
         EXPECT_EQ(c.pedal.key_bindings.size(), 9u);
         // The 5 in the file is raised to 100 instead of being refused, so a number out of range
         // does not cost the user the rest of the pedal settings.
         EXPECT_EQ(c.pedal.debounce_ms, 100u);
       }},
      {"pedal char and raw keys, repeats dropped",
       with(
           R"("pedal": {"key_bindings": [[{"Char": "k"}, "NextPage"], [{"RawKeyCode": 65}, "None"], [{"Char": "k"}, "FirstPage"], ["Space", "LastPage"]]})"),
       [](const HistoryConfig& c) {
         using namespace shared::pedal;
         // Four bindings are given and three remain: the second one for "k" is dropped. For pedal
         // keys the first binding wins, the opposite of a key given twice in a map, where the
         // later value wins. The remaining ones keep their order, which the index checks below
         // rely on.
         ASSERT_EQ(c.pedal.key_bindings.size(), 3u);
         EXPECT_EQ(c.pedal.key_bindings[0], (PedalBinding{key::Char{U'k'}, PedalAction::NextPage}));
         // A key bound to the action `None` is kept as a binding of its own, not treated as if the
         // entry were absent.
         EXPECT_EQ(c.pedal.key_bindings[1], (PedalBinding{key::RawKeyCode{65}, PedalAction::None}));
         EXPECT_EQ(c.pedal.key_bindings[2], (PedalBinding{key::Space{}, PedalAction::LastPage}));
       }},
      {"pedal char of two letters falls back", with(R"("pedal": {"key_bindings": [[{"Char": "ab"}, "NextPage"]]})"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.pedal, shared::pedal::PedalConfig::desktop_default()); }},
      {"acoustic turn bad", with(R"("acoustic_turn": [1, 2, 3, 4])"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.acoustic_turn, model::AcousticTurnPrefs{}); }},
      {"acoustic turn clamped and sanitised",
       with(
           R"("acoustic_turn": {"count_in_bpm": 10, "config": {"min_confidence": 2, "instrument_pitch_range": {"low_midi": 90, "high_midi": 50}}})"),
       [](const HistoryConfig& c) {
         // Numbers out of range are moved to the nearest limit: 10 becomes 30 here, and the
         // confidence of 2 becomes 0.99.
         EXPECT_EQ(c.acoustic_turn.count_in_bpm, 30);
         EXPECT_EQ(c.acoustic_turn.config.min_confidence, 0.99f);
         // A range whose low end, 90, lies above its high end, 50, cannot be moved to a limit, so
         // the default range replaces both ends. A range that lacks `high_midi` goes further and
         // resets the whole of `acoustic_turn`, as the next row shows.
         EXPECT_EQ(c.acoustic_turn.config.instrument_pitch_range, shared::audio_tracker::PitchRange{});
       }},
      {"acoustic range missing high falls back",
       with(R"("acoustic_turn": {"show_status": false, "config": {"instrument_pitch_range": {"low_midi": 30}}})"),
       [](const HistoryConfig& c) { EXPECT_TRUE(c.acoustic_turn.show_status); }},
      {"metronome empty", with(R"("metronome": {})"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.metronome, shared::metronome::MetronomeConfig{}); }},
      {"metronome pulse not an object", with(R"("metronome": {"bpm": 90, "pulse": 5})"),
       [](const HistoryConfig& c) {
         // The unusable `pulse` costs only the pulse settings; the tempo beside it is kept. The
         // metronome itself is strict, so a wrong type in one of its own keys rejects the file.
         EXPECT_EQ(c.metronome.bpm, 90);
         EXPECT_EQ(c.metronome.pulse, shared::metronome_pulse::PulseStrengtheningConfig{});
       }},
      {"metronome pulse bad key defaults alone",
       with(R"("metronome": {"pulse": {"gap_pattern": {"Periodic": {"on_bars": 2}}, "mute_glow_in_silence": true}})"),
       [](const HistoryConfig& c) {
         // Inside `pulse` each key falls back alone: `Periodic` with just `on_bars` is not
         // accepted and gives the default pattern, while the flag after it is still read. This
         // differs from `hands_free` and `pedal`, where one bad value resets the whole object.
         EXPECT_EQ(c.metronome.pulse.gap_pattern, shared::metronome_pulse::GapPattern{});
         EXPECT_TRUE(c.metronome.pulse.mute_glow_in_silence);
       }},
      {"metronome pulse unknown key skipped, each key once",
       with(R"("metronome": {"pulse": {"future": 1, "future": 2, "sparse_anchor": "OffbeatsOnly"}})"),
       [](const HistoryConfig& c) {
         // The repeated key is one the pulse does not know, so it is skipped both times. A key the
         // pulse does know rejects the file when given twice, even if its first value is bad.
         EXPECT_EQ(c.metronome.pulse.sparse_anchor, shared::metronome_pulse::SparseAnchorMode{
                                                        shared::metronome_pulse::anchor::OffbeatsOnly{}});
       }},
      // Well-formed numbers too large for a double: skipped in an unknown key, a lenient key's bad
      // value, and a float's infinity (as a number too large for a 32-bit float already was).
      {"numbers beyond a double's range where any value goes",
       with(R"("future": [1e400, -2.5E+999, 0.0e1000], "pedal": 1e400, "hands_free": {"config": 1e400}, "markup_arrival_flash_style": -1e400, "instrument_profile": [1e400])"),
       [](const HistoryConfig& c) { EXPECT_EQ(c, bare()); }},
      {"a float beyond a double's range", with(R"("audition_speed": 1e400, "metronome": {"pulse": {"mute_glow_in_silence": 1e400}})"),
       [](const HistoryConfig& c) {
         // A float key takes a number of any size, so 1e400 is accepted and becomes infinity. The
         // same text given to an integer key such as `audition_bpm` is a rejection, which means
         // code that uses the speed cannot assume it is finite.
         EXPECT_EQ(c.audition_speed, std::numeric_limits<float>::infinity());
         // The number is no boolean, so the flag falls back to false and the file is still
         // accepted.
         EXPECT_FALSE(c.metronome.pulse.mute_glow_in_silence);
       }},
      {"a negative float beyond a double's range", with(R"("audition_speed": -123.4e99999999999999999999)"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.audition_speed, -std::numeric_limits<float>::infinity()); }},
      {"a float below a double's range is zero", with(R"("audition_speed": 0.000001e-400)"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.audition_speed, 0.0f); }},
      {"metronome array form", with(R"("metronome": [120, 3])"),
       [](const HistoryConfig& c) {
         // Two of the array's places are filled, tempo first and beats second. The step is further
         // along and keeps its default of 5.
         EXPECT_EQ(c.metronome.bpm, 120);
         EXPECT_EQ(c.metronome.beats, 3);
         EXPECT_EQ(c.metronome.step, 5);
       }},
      {"violin guide null finger", with(R"("last_violin_guide_style": {"start_finger": null})"),
       [](const HistoryConfig& c) {
         // A null and an absent key mean different things: the explicit null leaves the start
         // finger empty, while the end finger, not mentioned in the text, takes its default of 1.
         EXPECT_FALSE(c.last_violin_guide_style.start_finger.has_value());
         EXPECT_EQ(c.last_violin_guide_style.end_finger, std::optional<std::uint8_t>(1));
       }},
      {"sync mark empty object", with(R"("score_overrides_sync": {"a": {}})"),
       [](const HistoryConfig& c) {
         // All the keys of a sync mark are optional, so `{}` gives the default mark. A null in its
         // place rejects the file.
         EXPECT_EQ(c.score_overrides_sync.at("a"), shared::override_sync::OverrideSyncMark{});
       }},
      {"sync mark short array", with(R"("score_overrides_sync": {"a": [7]})"),
       [](const HistoryConfig& c) {
         // The array form may be short: the 7 fills the first place and the dirty flag stays
         // false. It may not be longer than the mark, and three elements are refused.
         EXPECT_EQ(c.score_overrides_sync.at("a").changed_at_ms, 7);
         EXPECT_FALSE(c.score_overrides_sync.at("a").dirty);
       }},
      {"set drops repeats", with(R"("audition_confirmed_notes": ["b", "a", "b"])"),
       [](const HistoryConfig& c) {
         EXPECT_EQ(c.audition_confirmed_notes, (std::set<std::string>{"a", "b"}));
       }},
      {"optional string null", with(R"("rooms_account": null)"),
       [](const HistoryConfig& c) { EXPECT_FALSE(c.rooms_account.has_value()); }},
      {"barre prefix missing reads C", with(R"("last_barre_fraction": "x")"),
       [](const HistoryConfig& c) {
         // The default is checked twice, as the literal and against HistoryManager, so the prefix
         // given by reading and the one the manager hands out cannot drift apart unnoticed. Giving
         // the fraction without the prefix does not change the prefix.
         EXPECT_EQ(c.last_barre_prefix, "C");
         EXPECT_EQ(c.last_barre_prefix, HistoryManager::default_barre_prefix());
       }},
      {"item with defaults",
       R"({"username": "", "items": [{"id": "x", "item_type": "RemoteRoom", "last_accessed": 1, "tags": [], "extra": 3}]})",
       [](const HistoryConfig& c) {
         ASSERT_EQ(c.items.size(), 1u);
         // The kind is read from its exact name, and the unknown key `extra` in the same entry is
         // passed over just as at the top level. The fields checked below have no key in the text
         // and take false and 0.
         EXPECT_EQ(c.items[0].item_type, ItemType::RemoteRoom);
         EXPECT_FALSE(c.items[0].hosted);
         EXPECT_EQ(c.items[0].created_ms, 0);
       }},
      {"connected user without rooms", with(R"("connected_users": [{"username": "bo", "last_connected": 4}])"),
       [](const HistoryConfig& c) {
         ASSERT_EQ(c.connected_users.size(), 1u);
         // `shared_rooms` may be absent from a connected user and then reads as empty, while
         // `last_connected` is required.
         EXPECT_TRUE(c.connected_users[0].shared_rooms.empty());
       }},
      {"white space around", " \t\r\n" + with("") + "\n ", [](const HistoryConfig& c) { EXPECT_EQ(c, bare()); }},
      // The key "\u0001repeated-keys" is a key like any other.
      {"marker-like key at the top", with(R"("\u0001repeated-keys": 5)"),
       [](const HistoryConfig& c) { EXPECT_EQ(c, bare()); }},
      {"marker-like key twice at the top", with(R"("\u0001repeated-keys": 5, "\u0001repeated-keys": [])"),
       [](const HistoryConfig& c) { EXPECT_EQ(c, bare()); }},
      {"marker-like key beside a repeated unknown key", with(R"("future": 1, "future": 2, "\u0001repeated-keys": "x")"),
       [](const HistoryConfig& c) { EXPECT_EQ(c, bare()); }},
      // A map is any object with string keys: a key given twice keeps its later value, where a
      // record's own key given twice rejects the file.
      {"map key given twice", with(R"("score_overrides": {"a": "1", "a": "2"}, "tip_ledger": {"main": {}, "main": {"open": true}})"),
       [](const HistoryConfig& c) {
         // One entry is left of the two, and it holds "2". The size is checked as well, so that
         // keeping both under some altered key would not pass.
         ASSERT_EQ(c.score_overrides.size(), 1u);
         EXPECT_EQ(c.score_overrides.at("a"), "2");
         ASSERT_EQ(c.tip_ledger.size(), 1u);
         // The first value for "main" was `{}`, which alone would read as closed. The later object
         // replaces it, so the flag is true.
         EXPECT_TRUE(c.tip_ledger.at("main").open);
       }},
      {"marker-like key twice in a map",
       with(R"("score_overrides": {"\u0001repeated-keys": "1", "\u0001repeated-keys": "2"})"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.score_overrides.at("\x01repeated-keys"), "2"); }},
      {"marker-like room code",
       with(R"("score_overrides": {"\u0001repeated-keys": "x"}, "room_comments_cache": {"\u0001repeated-keys": []})"),
       [](const HistoryConfig& c) {
         EXPECT_EQ(c.score_overrides.at("\x01repeated-keys"), "x");
         EXPECT_TRUE(c.room_comments_cache.at("\x01repeated-keys").empty());
       }},
      {"marker-like key inside a record", with(R"("metronome": {"\u0001repeated-keys": {"bpm": 1}, "bpm": 90})"),
       [](const HistoryConfig& c) { EXPECT_EQ(c.metronome.bpm, 90); }},
  };
  for (const auto& c : cases) {
    auto r = read_history_json(c.text);
    // Stops the test on a refused text, because the check below dereferences the result and there
    // is no record to look at.
    ASSERT_TRUE(r) << c.what << ": " << r.error();
    c.check(*r);
  }
}

// Every enumeration key holds its variant's name in a string: the same name written as a one-key
// object with a null value rejects the whole file, as any value of the wrong type does. A variant
// that carries a value is the one-key object, and the two lenient enumerations still take both
// forms.
TEST(HistoryReader, EnumerationKeysReadTheirVariantNamesOnly) {
  using Check = bool (*)(const HistoryConfig&);
  namespace sa = shared::score_audio;
  // One row for each top-level enumeration key under test. The name must differ from the key's
  // default where it can, or the first half of the test would pass without the value being read.
  const struct {
    const char* key;
    const char* name;  // a variant other than the key's default
    Check read;        // the record holds that variant
  } keys[] = {
      {"theme", "Nocturn", [](const HistoryConfig& c) { return c.theme == theme::AppTheme::Nocturn; }},
      {"page_view_mode", "TwoPage",
       [](const HistoryConfig& c) { return c.page_view_mode == shared::page_view::PageViewMode::TwoPage; }},
      {"hidden_bar_instrument", "Auto",
       [](const HistoryConfig& c) { return std::holds_alternative<sa::choice::Auto>(c.hidden_bar_instrument); }},
      {"hidden_bar_notes_limit", "Full",
       [](const HistoryConfig& c) { return c.hidden_bar_notes_limit == sa::PlayNotesLimit::Full; }},
      {"audition_note_format", "Solfege",
       [](const HistoryConfig& c) { return c.audition_note_format == shared::note_name::NoteNameFormat::Solfege; }},
      {"audition_instrument", "Auto",
       [](const HistoryConfig& c) { return std::holds_alternative<sa::choice::Auto>(c.audition_instrument); }},
      {"last_mask_shape", "Box",
       [](const HistoryConfig& c) { return c.last_mask_shape == shared::masking_tape::MaskShape::Box; }},
      {"last_mask_style", "Graphite",
       [](const HistoryConfig& c) { return c.last_mask_style == shared::masking_tape::TapeStyle::Graphite; }},
      {"last_chord_style", "Symbolic",
       [](const HistoryConfig& c) { return c.last_chord_style == shared::chord_symbol::NotationStyle::Symbolic; }},
      {"last_hairpin_guide_kind", "Arrow",
       [](const HistoryConfig& c) { return c.last_hairpin_guide_kind == shared::hairpin_guide::HairpinKind::Arrow; }},
      {"last_violin_fingerboard_preset", "Third",
       [](const HistoryConfig& c) {
         return c.last_violin_fingerboard_preset == shared::violin_fingerboard::FingerboardPreset::Third;
       }},
      {"last_violin_fingerboard_instrument", "Cello",
       [](const HistoryConfig& c) {
         return c.last_violin_fingerboard_instrument == shared::violin_fingerboard::BowedInstrument::Cello;
       }},
      {"last_piano_keyboard_preset", "Octave",
       [](const HistoryConfig& c) {
         return c.last_piano_keyboard_preset == shared::piano_keyboard::KeyboardPreset::Octave;
       }},
      {"last_piano_keyboard_labels", "Pitches",
       [](const HistoryConfig& c) { return c.last_piano_keyboard_labels == shared::piano_keyboard::KeyLabels::Pitches; }},
      {"last_piano_keyboard_hand", "Left",
       [](const HistoryConfig& c) { return c.last_piano_keyboard_hand == shared::piano_keyboard::KeyboardHand::Left; }},
  };
  const std::regex place(" at line [0-9]+ column [0-9]+$");
  // Three steps for each key: the name in a string is read, the record for a missing key does not
  // already hold that variant, and the object form of the same name is refused.
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    // Both texts below share this quoted key and colon, so they differ only in how the same name
    // is written.
    const std::string key = std::string("\"") + k.key + "\": ";
    auto named = read_history_json(with(key + "\"" + k.name + "\""));
    ASSERT_TRUE(named) << named.error();
    EXPECT_TRUE(k.read(*named));
    // The instruments' only bare variant is their default.
    if (std::string_view(k.name) != "Auto") {
      // Uses the record for a missing key as the control. If a default changes to the variant
      // named in the table, this fails and asks for another name instead of letting the row pass
      // without proving anything.
      EXPECT_FALSE(k.read(bare())) << "the case must name a variant the missing key does not give";
    }
    auto object = read_history_json(with(key + "{\"" + k.name + "\": null}"));
    ASSERT_FALSE(object) << "the object form was read";
    // The wording differs for the theme key alone, which says "a theme name" where the others say
    // "a variant name". `k.key` is a plain pointer, so one side is made a string_view to compare
    // the characters and not the addresses.
    EXPECT_EQ(std::regex_replace(object.error(), place, ""),
              std::string("invalid type: map, expected a ") + (k.key == std::string_view("theme") ? "theme" : "variant") +
                  " name");
  }
  // In the array form the key's place holds the value, by the same rule: the layout is the 18th.
  const std::string before_layout =
      R"(["", [], "SonataGold", [], false, null, true, false, false, false, false, false, true, true, [], [], true, )";
  // The prefix holds 17 values, which puts "TwoPage" in the 18th place; the other 108 of the 126
  // are left out and read as absent. If a value were added before the layout in the record, the
  // prefix would need one too, or the name would land on another key.
  auto spread = read_history_json(before_layout + R"("TwoPage"])");
  ASSERT_TRUE(spread) << spread.error();
  EXPECT_EQ(spread->page_view_mode, shared::page_view::PageViewMode::TwoPage);
  // The prefix was accepted just above with a plain name, so the object form is what makes this
  // text fail.
  EXPECT_FALSE(read_history_json(before_layout + R"({"TwoPage": null}])"));

  // Inside the nested records too. A lenient record whose enumeration is written as an object
  // falls back as a whole; the pulse's keys each take their own default.
  for (const char* nested : {R"("metronome": {"sound": {"HighLow": null}})", R"("last_staff_armed": {"clef": {"Bass": null}, "value": "Half", "dotted": false, "rest": false, "chord": false, "accidental": "None", "color": [0, 0, 0, 255], "space": 8})",
                             R"("last_metric_ruler_config": {"num_beats": 4, "subdivision": {"Triplet": null}, "show_labels": false})",
                             R"("last_piano_guide_style": {"hand": {"LeftBracket": null}})"}) {
    // The literal itself names the failing case, since these texts have no separate title.
    SCOPED_TRACE(nested);
    auto r = read_history_json(with(nested));
    ASSERT_FALSE(r) << "the object form was read";
    EXPECT_EQ(std::regex_replace(r.error(), place, ""), "invalid type: map, expected a variant name");
  }
  // One text with three lenient records, each holding an enumeration written as an object. The
  // file must be accepted, and the checks below show how much of each record is lost.
  auto fallen = read_history_json(
      with(R"("pedal": {"debounce_ms": 300, "key_bindings": [[{"Space": null}, "LastPage"]]}, "hands_free": {"config": {"sensitivity": {"long_blink": {"High": null}}}}, "metronome": {"bpm": 90, "pulse": {"sparse_anchor": {"OffbeatsOnly": null}, "mute_glow_in_silence": true}})"));
  ASSERT_TRUE(fallen) << fallen.error();
  // The `debounce_ms` of 300 is a usable value, yet it goes with the rest: one bad binding key
  // gives back the complete default, not a mixture.
  EXPECT_EQ(fallen->pedal, shared::pedal::PedalConfig::desktop_default());
  EXPECT_EQ(fallen->hands_free, model::HandsFreePrefs{});
  EXPECT_EQ(fallen->metronome.bpm, 90);
  // The anchor takes its default while the flag in the same object keeps the value true from the
  // file, so the pulse is not reset as a whole.
  EXPECT_EQ(fallen->metronome.pulse.sparse_anchor, shared::metronome_pulse::PulseStrengtheningConfig{}.sparse_anchor);
  EXPECT_TRUE(fallen->metronome.pulse.mute_glow_in_silence);
  // The counterpart with names in strings: the same kinds of keys, now written as they should be,
  // must all be read. Without it, the fallbacks above could come from the surroundings of the
  // enumerations and not from their object form.
  auto named = read_history_json(
      with(R"("pedal": {"key_bindings": [["Space", "LastPage"], [{"Char": "k"}, "NextPage"]]}, "hands_free": {"config": {"sensitivity": {"long_blink": "High"}}}, "metronome": {"pulse": {"sparse_anchor": "OffbeatsOnly"}}, "last_staff_armed": {"clef": "Bass", "value": "Half", "dotted": false, "rest": false, "chord": false, "accidental": "None", "color": [0, 0, 0, 255], "space": 8})"));
  ASSERT_TRUE(named) << named.error();
  // The two bindings replace the default set instead of being added to it. One key is a bare name
  // and the other, `Char`, carries a value and so is rightly a one-key object; both forms may
  // stand in the same list.
  ASSERT_EQ(named->pedal.key_bindings.size(), 2u);
  EXPECT_EQ(named->pedal.key_bindings[0],
            (shared::pedal::PedalBinding{shared::pedal::key::Space{}, shared::pedal::PedalAction::LastPage}));
  EXPECT_EQ(named->pedal.key_bindings[1],
            (shared::pedal::PedalBinding{shared::pedal::key::Char{U'k'}, shared::pedal::PedalAction::NextPage}));
  EXPECT_EQ(named->hands_free.config.sensitivity.long_blink, shared::gesture::GestureSensitivity::High);
  EXPECT_EQ(named->last_staff_armed.clef, shared::staff_bar::Clef::Bass);

  // The verdicts map holds names too.
  auto verdicts = read_history_json(with(R"("audition_verdicts": {"b1": "down", "b2": "up"})"));
  // Verdict names are in lower case in the file, and the map is looked up by the same ids the text
  // uses.
  ASSERT_TRUE(verdicts) << verdicts.error();
  EXPECT_EQ(verdicts->audition_verdicts.at("b1"), shared::bar_verdict::Verdict::down);
  EXPECT_EQ(verdicts->audition_verdicts.at("b2"), shared::bar_verdict::Verdict::up);
  auto verdict_object = read_history_json(with(R"("audition_verdicts": {"b1": "down", "b2": {"up": null}})"));
  // The entry "b1" is in order, but one bad value in the map rejects the whole file; there is no
  // fallback for a single verdict.
  ASSERT_FALSE(verdict_object);
  EXPECT_EQ(std::regex_replace(verdict_object.error(), place, ""), "invalid type: map, expected a variant name");

  // A variant that carries a value is its one-key object, in either instrument key and in the
  // array form.
  for (const char* key : {"hidden_bar_instrument", "audition_instrument"}) {
    SCOPED_TRACE(key);
    // `Fixed` needs an instrument with it, so the object is its only accepted form: the bare
    // string "Fixed" is refused in the rejection table. `Auto` carries nothing and is written as a
    // string.
    auto fixed = read_history_json(with(std::string("\"") + key + R"(": {"Fixed": "Violin"})"));
    ASSERT_TRUE(fixed) << fixed.error();
    const sa::InstrumentChoice want = sa::choice::Fixed{sa::PlaybackInstrument::Violin};
    // The two keys fill separate members of the same type, so the one to compare is chosen by the
    // key in turn. Looking at the wrong member would compare with its default.
    EXPECT_EQ(std::string_view(key) == "audition_instrument" ? fixed->audition_instrument : fixed->hidden_bar_instrument,
              want);
  }

  // The two lenient enumerations: a name, or a one-key object naming a variant with a null value;
  // anything else gives the fallback.
  const struct {
    // The same text is given to both keys, so each row tests one as a match and the other as a
    // name it does not know. `{"off": null}` sets the flash style to off and leaves the format at
    // its fallback, Mxl; `{"Midi": null}` sets the format and leaves the flash style at vibrant.
    std::string value;
    model::MarkupArrivalFlashStyle flash;
    score_reader::musicxml::ExportFormat format;
  } lenient[] = {
      {R"({"off": null})", model::MarkupArrivalFlashStyle::off, score_reader::musicxml::ExportFormat::Mxl},
      {R"("subtle")", model::MarkupArrivalFlashStyle::subtle, score_reader::musicxml::ExportFormat::Mxl},
      {R"({"Midi": null})", model::MarkupArrivalFlashStyle::vibrant, score_reader::musicxml::ExportFormat::Midi},
      {R"("MusicXml")", model::MarkupArrivalFlashStyle::vibrant, score_reader::musicxml::ExportFormat::MusicXml},
      {R"({"off": 1})", model::MarkupArrivalFlashStyle::vibrant, score_reader::musicxml::ExportFormat::Mxl},
      {R"({"Midi": null, "off": null})", model::MarkupArrivalFlashStyle::vibrant,
       score_reader::musicxml::ExportFormat::Mxl},
  };
  // No row may reject the file, whatever its value. The last two show where the object form ends:
  // `{"off": 1}` has a value other than null and `{"Midi": null, "off": null}` has two keys, and
  // both give vibrant and Mxl although the names in them are known.
  for (const auto& l : lenient) {
    SCOPED_TRACE(l.value);
    auto r = read_history_json(with(R"("markup_arrival_flash_style": )" + l.value + R"(, "export_format": )" + l.value));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->markup_arrival_flash_style, l.flash);
    EXPECT_EQ(r->export_format, l.format);
  }
}

}  // namespace
}  // namespace client::history
