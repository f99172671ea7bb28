// The settings record read back from the text written for it: the default, and records holding
// every kind of value.
#include <gtest/gtest.h>

#include <string>

#include "client/src/history/history_config.hpp"

namespace client::history {
namespace {

// The comparison uses the record's own equality, so a field that the writer drops or the reader
// misplaces counts only where the value read back differs from the default.
TEST(HistoryConfigWriter, DefaultReadsBackEqual) {
  auto back = read_history_json(write_history_json(HistoryConfig{}));
  // The assertion comes first because a failed read holds an error and no record to dereference.
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, HistoryConfig{});
}

// The fields are picked for the different shapes they need in JSON: plain values, lists, maps,
// empty and filled optionals, and variants with data.
TEST(HistoryConfigWriter, RichRecordRoundTrips) {
  HistoryConfig c;
  c.username = "ana";
  // One item carries both an unsigned time and a negative created_ms, so a reader that took every
  // time as unsigned would fail here.
  c.items.push_back(HistoryItem{.id = "ABC123",
                                .item_type = ItemType::RemoteRoom,
                                .last_accessed = 7,
                                .tags = {"x"},
                                .zoom_factor = 1.5f,
                                .owner = "ana",
                                .name = "Room",
                                .hosted = true,
                                .members = {"bo"},
                                .blank_color = Rgb{1, 2, 3},
                                .owner_name = "Ana",
                                .created_ms = -4});
  c.theme = theme::AppTheme::Nocturn;
  // A variant with data becomes an object whose single key is the variant's name, here "Fixed"
  // with "Violin" as its value.
  c.hidden_bar_instrument = shared::score_audio::choice::Fixed{shared::score_audio::PlaybackInstrument::Violin};
  c.metronome.ramp.every = shared::metronome::ramp_every::Seconds{30};
  c.metronome.glow_color = Rgb{9, 8, 7};
  c.metronome.pulse.gap_pattern = shared::metronome_pulse::gap::Periodic{2, 1};
  c.metronome.pulse.sparse_anchor = shared::metronome_pulse::anchor::DownbeatEveryNBars{3};
  c.audition_verdicts = {{"bar-1", shared::bar_verdict::Verdict::down}};
  c.score_overrides_sync = {{"s", {.changed_at_ms = -9, .dirty = true}}};
  c.last_chord.bass =
      shared::chord_symbol::Pitch{shared::chord_symbol::Letter::B, shared::chord_symbol::Accidental::Flat};
  c.last_chord.alterations = {shared::chord_symbol::Alteration::Sharp11};
  c.last_staff_armed.time = shared::staff_bar::TimeSig{3, 8};
  c.last_metric_ruler_config.polyrhythm = shared::metric_ruler::PolyrhythmRatio{3, 2};
  c.notation_toolbar_pos = Point2{10.5f, -3.0f};
  c.rail_positions = {{"guitar", {1.0f, 2.0f}}};
  // The names are given out of alphabetical order; whatever order the text holds them in, the set
  // of tips read back must compare equal.
  c.tip_ledger = {{"main", {.seen = {"b", "a"}, .open = true}}};
  c.room_comments_cache = {
      {"ROOM",
       {model::CommentData{
           .id = "c", .author = "a", .page_index = 3, .pos = {0.25f, 0.5f}, .text = "hi", .timestamp = 5}}}};
  // The two kinds of key sit side by side in the list, so the reader has to tell them apart by
  // their tag, not by their position.
  c.pedal.key_bindings = {{shared::pedal::key::Char{U'\u00e9'}, shared::pedal::PedalAction::ToggleMetronome},
                          {shared::pedal::key::RawKeyCode{65}, shared::pedal::PedalAction::None}};
  c.instrument_profile = {shared::instrument_profile::Instrument::Voice};
  // Cleared on purpose: an empty optional must come back empty and not be refilled with some
  // default.
  c.last_violin_guide_style.start_finger.reset();
  auto back = read_history_json(write_history_json(c));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, c);
}

}  // namespace
}  // namespace client::history

#include "base/src/json_codec.hpp"

namespace client::history {
namespace {

// A settings record with every kind of value the file holds (variants with and without data,
// nested maps, a character key, a tiny float) is written and read back unchanged.
TEST(HistoryConfigWriter, PopulatedRecordReadsBackEqual) {
  HistoryConfig c;
  c.username = "ana";
  c.items.push_back(HistoryItem{.id = "/x.pdf", .zoom_factor = 0.75f});
  c.hidden_bar_instrument = shared::score_audio::choice::Fixed{shared::score_audio::PlaybackInstrument::Piano};
  c.metronome.pulse.gap_pattern = shared::metronome_pulse::gap::RandomDrop{40};
  c.tip_ledger = {{"main", {.seen = {"b", "a"}, .open = true}}};
  c.last_text_size = 1e-7f;
  // Both keys lead to the same action. The bindings are a list of pairs, so neither may replace
  // the other.
  c.pedal.key_bindings.push_back({shared::pedal::key::RawKeyCode{70}, shared::pedal::PedalAction::FirstPage});
  c.pedal.key_bindings.push_back({shared::pedal::key::Char{U'\u00e9'}, shared::pedal::PedalAction::FirstPage});
  const std::string text = write_history_json(c);
  EXPECT_NE(text.find("\"Char\": \"\u00e9\""), std::string::npos) << text;
  // The exponent has no padding zero: 1e-07, as printf would write it, does not match.
  EXPECT_NE(text.find("\"last_text_size\": 1e-7"), std::string::npos);
  auto back = read_history_json(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, c);
}

}  // namespace
}  // namespace client::history
