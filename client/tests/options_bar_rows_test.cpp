#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "client/src/options_bar/rows.hpp"
#include "client/src/options_bar/widget_kit.hpp"

namespace client::options_bar {
namespace {

using shared::metronome::NoteValue;
using T = ToolType;

// A staff document that records the edits asked of it and answers "changed".
struct FakeStaff : StaffDocument {
  std::vector<std::string> edits;
  bool dotted_to = false;
  bool set_clef(const std::string& bar, sb::Clef) override {
    edits.push_back("clef " + bar);
    return true;
  }
  bool set_time(const std::optional<sb::TimeSig>& t) override {
    edits.push_back(t ? "time " + t->label() : "time none");
    return true;
  }
  bool set_colour(const std::string& bar, const std::array<uint8_t, 4>&) override {
    edits.push_back("colour " + bar);
    return true;
  }
  bool set_value(const StaffNote& n, NoteValue) override {
    edits.push_back("value " + n.bar_id);
    return true;
  }
  bool set_dotted(const StaffNote&, bool d) override {
    dotted_to = d;
    edits.push_back("dot");
    return true;
  }
  bool make_rest(const StaffNote&) override {
    edits.push_back("rest");
    return true;
  }
  bool set_head_accidental(const StaffNote&, sb::StaffAccidental) override {
    edits.push_back("accidental");
    return true;
  }
  void play(const std::string& bar) override { edits.push_back("play " + bar); }
  bool may_move(const std::string& bar) const override { return bar != "locked"; }
};

TEST(OptionsBarStaff, ResultSlotsGoToTheArmedToolAndTheBar) {
  sb::StaffArmed armed;
  FakeStaff doc;
  StaffResults r;
  r.clef = sb::Clef::Bass;
  r.colour = std::array<uint8_t, 4>{1, 2, 3, 255};
  StaffOutcome out = apply_staff_results(armed, r, std::string("bar"), std::nullopt, std::nullopt, doc);
  EXPECT_EQ(armed.clef, sb::Clef::Bass);
  EXPECT_EQ(armed.color, (std::array<uint8_t, 4>{1, 2, 3, 255}));
  EXPECT_TRUE(out.saved);
  EXPECT_TRUE(out.document_changed);
  EXPECT_EQ(doc.edits, (std::vector<std::string>{"clef bar", "colour bar"}));

  // Without a target the armed values still change, and nothing is rewritten.
  doc.edits.clear();
  out = apply_staff_results(armed, r, std::nullopt, std::nullopt, std::nullopt, doc);
  EXPECT_TRUE(out.saved);
  EXPECT_FALSE(out.document_changed);
  EXPECT_TRUE(doc.edits.empty());
  // A bar the user may not move is not rewritten either.
  out = apply_staff_results(armed, r, std::string("locked"), std::nullopt, std::nullopt, doc);
  EXPECT_FALSE(out.document_changed);
  EXPECT_TRUE(doc.edits.empty());
}

TEST(OptionsBarStaff, DotTakesTheNotesOpposite) {
  sb::StaffArmed armed;
  armed.dotted = true;
  FakeStaff doc;
  StaffResults r;
  r.dot = true;
  StaffNote note{"bar", 2, std::nullopt, true, true};
  apply_staff_results(armed, r, std::nullopt, note, std::nullopt, doc);
  EXPECT_FALSE(armed.dotted);  // the note was dotted: both become undotted
  EXPECT_FALSE(doc.dotted_to);
  note.dotted = false;
  armed.dotted = false;
  apply_staff_results(armed, r, std::nullopt, note, std::nullopt, doc);
  EXPECT_TRUE(armed.dotted);
  EXPECT_TRUE(doc.dotted_to);
  // With no note, the armed dot flips.
  doc.edits.clear();
  apply_staff_results(armed, r, std::nullopt, std::nullopt, std::nullopt, doc);
  EXPECT_FALSE(armed.dotted);
  EXPECT_TRUE(doc.edits.empty());
}

TEST(OptionsBarStaff, RestChordValueAccidentalAndCustomTime) {
  sb::StaffArmed armed;
  FakeStaff doc;
  StaffResults r;
  r.rest = true;
  r.chord = true;
  r.value = NoteValue::Eighth;
  r.accidental = sb::StaffAccidental::Sharp;
  r.custom_time = true;
  StaffNote note{"bar", 0, std::size_t(1), false, true};
  StaffOutcome out = apply_staff_results(armed, r, std::nullopt, note, sb::TimeSig{6, 8}, doc);
  EXPECT_TRUE(armed.rest);
  EXPECT_TRUE(armed.chord);
  EXPECT_EQ(armed.value, NoteValue::Eighth);
  EXPECT_TRUE(out.note_entry);
  EXPECT_TRUE(out.head_deselected);
  EXPECT_TRUE(out.open_time_field);
  EXPECT_EQ(out.time_field_text, "6/8");
  EXPECT_EQ(doc.edits, (std::vector<std::string>{"value bar", "rest", "accidental"}));
  // A rest already: nothing more is made of it; no head selected: no accidental edit.
  doc.edits.clear();
  armed.rest = false;
  note.has_heads = false;
  note.head.reset();
  StaffResults r2;
  r2.rest = true;
  r2.accidental = sb::StaffAccidental::Flat;
  out = apply_staff_results(armed, r2, std::nullopt, note, std::nullopt, doc);
  EXPECT_TRUE(doc.edits.empty());
  EXPECT_EQ(armed.accidental, sb::StaffAccidental::Flat);
  // Custom with no time shown starts from an empty field.
  StaffResults r3;
  r3.custom_time = true;
  EXPECT_EQ(apply_staff_results(armed, r3, std::nullopt, std::nullopt, std::nullopt, doc).time_field_text, "");
}

TEST(OptionsBarStaff, TimeFieldAndSteps) {
  EXPECT_TRUE(time_field_can_set("7/8"));
  EXPECT_TRUE(time_field_can_set(" 5 / 4 "));
  for (const char* bad : {"7/6", "17/4", "", "4", "0/4", "a/b"}) EXPECT_FALSE(time_field_can_set(bad)) << bad;
  sb::StaffArmed armed;
  FakeStaff doc;
  StaffResults r;
  r.time = sb::TimeSig::parse("7/8");
  apply_staff_results(armed, r, std::nullopt, std::nullopt, std::nullopt, doc);
  EXPECT_EQ(armed.time, (sb::TimeSig{7, 8}));
  EXPECT_EQ(doc.edits, (std::vector<std::string>{"time 7/8"}));
  r.time = std::optional<sb::TimeSig>();  // "no time signature"
  apply_staff_results(armed, r, std::nullopt, std::nullopt, std::nullopt, doc);
  EXPECT_FALSE(armed.time.has_value());
  EXPECT_EQ(stepped_head(3, 1), 4);
  EXPECT_EQ(stepped_head(3, -7), -4);
  EXPECT_EQ(stepped_head(125, 7), 127);
  EXPECT_EQ(stepped_head(-125, -7), -128);
}

// The settings value read back by Python's own JSON reader, keys in the order the file keeps.
TEST(OptionsBarStaff, ArmedSettingsReadByPython) {
  sb::StaffArmed armed;
  armed.clef = sb::Clef::Alto;
  armed.time = sb::TimeSig{3, 4};
  armed.value = NoteValue::Sixteenth;
  const std::string json = staff_armed_json(armed);
  const std::string path = ::testing::TempDir() + "options_bar_staff_armed.json";
  {
    std::ofstream(path) << json;
  }
  const std::string cmd = "python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                          "print(','.join(d.keys())); print(d['clef'], d['time']['num'], d['time']['den'], "
                          "d['value'], d['color'])\" " + path;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512] = {};
  std::string out;
  while (fgets(buf, sizeof buf, p)) out += buf;
  ASSERT_EQ(pclose(p), 0) << out;
  EXPECT_EQ(out, "clef,time,value,dotted,rest,chord,accidental,color,space\nAlto 3 4 Sixteenth [58, 58, 60, 255]\n");
}

TEST(OptionsBarChords, ErrorSentencesAndRoomGuard) {
  using shared::chord_symbol::ChordError;
  using shared::chord_symbol::ChordErrorKind;
  EXPECT_EQ(chord_error_text({ChordErrorKind::Empty, ""}), "");
  EXPECT_EQ(chord_error_text({ChordErrorKind::NoRoot, ""}), "Start with a root, A to G");
  EXPECT_EQ(chord_error_text({ChordErrorKind::BadBass, ""}), "The bass after / is not a note");
  EXPECT_EQ(chord_error_text({ChordErrorKind::Clash, ""}), "Those parts clash");
  EXPECT_EQ(chord_error_text({ChordErrorKind::Unread, "zz"}), "Not read: zz");
  EXPECT_TRUE(may_send_to_room(true, AuditionAudience::Room, true));
  EXPECT_TRUE(may_send_to_room(true, AuditionAudience::Both, true));
  EXPECT_FALSE(may_send_to_room(true, AuditionAudience::JustMe, true));
  EXPECT_FALSE(may_send_to_room(false, AuditionAudience::Room, true));
  EXPECT_FALSE(may_send_to_room(true, AuditionAudience::Room, false));  // a guest's stale audience
  EXPECT_TRUE(plays_muted_here(AuditionAudience::Room));
  EXPECT_FALSE(plays_muted_here(AuditionAudience::Both));
}

TEST(OptionsBarAudition, TypedDraggedAndSteppedTempo) {
  struct Case {
    const char* text;
    std::optional<uint16_t> bpm;
  };
  for (Case c : {Case{"0", 30}, Case{"999", 240}, Case{"70000", std::nullopt}, Case{"abc", std::nullopt},
                 Case{"", std::nullopt}, Case{" +96 ", 96}, Case{"96.5", std::nullopt}, Case{"-5", std::nullopt},
                 Case{"120", 120}})
    EXPECT_EQ(typed_tempo(c.text), c.bpm) << c.text;
  EXPECT_EQ(dragged_tempo(100, 20), 105);
  EXPECT_EQ(dragged_tempo(100, 0), 100);
  EXPECT_EQ(dragged_tempo(100, -400), 30);
  EXPECT_EQ(stepped_audition_bpm(238, 1), 240);
  EXPECT_EQ(stepped_audition_bpm(32, -1), 30);
  EXPECT_FALSE(can_step_down(30));
  EXPECT_FALSE(can_step_up(240));
  EXPECT_TRUE(can_step_up(238));
}

struct FakeAudition : AuditionService {
  std::vector<std::string> calls;
  bool running = false, doubtful = true;
  void set_instrument(const shared::score_audio::InstrumentChoice&) override { calls.push_back("instrument"); }
  bool play_doubtful_bars() const override { return doubtful; }
  void set_play_doubtful_bars(bool v) override { calls.push_back(v ? "doubtful on" : "doubtful off"); }
  void swap_note_format() override { calls.push_back("format"); }
  void store_speed(float) override { calls.push_back("speed"); }
  void store_bpm(uint16_t b) override { calls.push_back("bpm " + std::to_string(b)); }
  void retime() override { calls.push_back("retime"); }
  void set_audience(AuditionAudience) override { calls.push_back("audience"); }
  void toggle_playback() override { calls.push_back("play"); }
  bool player_running() const override { return running; }
  void stop_and_rewind() override { calls.push_back("stop"); }
  void announce() override { calls.push_back("announce"); }
  void clear() override { calls.push_back("clear"); }
};

TEST(OptionsBarAudition, ResultsInOrder) {
  FakeAudition a;
  AuditionResults r;
  r.instrument = shared::score_audio::choice::Auto{};
  r.doubtful = true;
  r.speed = 1.0f;
  r.tempo = 243;
  r.stop = true;
  apply_audition_results(r, a, true);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"instrument", "doubtful off", "speed", "retime", "bpm 240", "retime",
                                               "stop"}));
  // A running player's stop is announced by the host only.
  a.calls.clear();
  a.running = true;
  AuditionResults stop;
  stop.stop = true;
  apply_audition_results(stop, a, false);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"stop"}));
  a.calls.clear();
  apply_audition_results(stop, a, true);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"stop", "announce"}));
}

TEST(OptionsBarMaskingTape, HoldToPeek) {
  PeekHold h;
  const PeekPointer press{true, true, true, false}, hold{true, true, false, false}, release{true, false, false, true},
      off{false, true, false, false};
  // 4.9 s and release: uncover slowly.
  EXPECT_EQ(peek_all_press(h, press, 1000), PeekResult::None);
  EXPECT_TRUE(h.running);
  EXPECT_EQ(peek_all_press(h, hold, 5899), PeekResult::None);
  EXPECT_NEAR(h.progress(5899), 0.9798f, 1e-4);
  EXPECT_EQ(peek_all_press(h, release, 5900), PeekResult::UncoverSlowly);
  EXPECT_FALSE(h.running);
  // 5 s while pressed: show everything, once; the release adds nothing.
  EXPECT_EQ(peek_all_press(h, press, 10000), PeekResult::None);
  EXPECT_EQ(peek_all_press(h, hold, 15000), PeekResult::ShowAll);
  EXPECT_EQ(peek_all_press(h, hold, 15500), PeekResult::None);
  EXPECT_FLOAT_EQ(h.progress(20000), 1);
  EXPECT_EQ(peek_all_press(h, release, 16000), PeekResult::None);
  // Sliding off cancels.
  EXPECT_EQ(peek_all_press(h, press, 20000), PeekResult::None);
  EXPECT_EQ(peek_all_press(h, off, 26000), PeekResult::None);
  EXPECT_FALSE(h.running);
  EXPECT_EQ(peek_all_press(h, PeekPointer{true, false, false, false}, 26100), PeekResult::None);
  // A keyboard click uncovers slowly.
  EXPECT_EQ(peek_all_press(h, PeekPointer{false, false, false, true}, 30000), PeekResult::UncoverSlowly);
}

TEST(OptionsBarMaskingTape, Labels) {
  EXPECT_EQ(flash_chip_label(1500), "Flash off \u23f7");
  EXPECT_EQ(flash_chip_label(2000), "Flash 2.0s \u23f7");
  EXPECT_EQ(flash_text(0), "Off");
  using shared::score_audio::PlaybackInstrument;
  namespace choice = shared::score_audio::choice;
  EXPECT_EQ(instrument_chip_label(choice::Auto{}, auto_instrument(true, true)), "Auto: Classical guitar");
  EXPECT_EQ(instrument_chip_label(choice::Auto{}, auto_instrument(false, false)), "Auto: Piano");
  EXPECT_EQ(instrument_chip_label(choice::Auto{}, auto_instrument(false, true)), "Auto: Violin");
  EXPECT_EQ(instrument_chip_label(choice::Fixed{PlaybackInstrument::Violin}, PlaybackInstrument::Piano), "Violin");
}

TEST(OptionsBarInstrumentRows, HairpinClampsAndPianoFlags) {
  HairpinLook l = stored_hairpin_look({true, 0.5f, 40});
  EXPECT_FLOAT_EQ(l.width, 1);
  EXPECT_FLOAT_EQ(l.aperture, 32);
  l = stored_hairpin_look({false, NAN, INFINITY});
  EXPECT_FLOAT_EQ(l.width, 1.5f);
  EXPECT_FLOAT_EQ(l.aperture, 12);
  const PianoGuideFlags placed{0, 0, 1, 1}, tool{1, 1, 0, 0};
  EXPECT_EQ(restyled_guide_flags(0, placed, tool), (PianoGuideFlags{1, 0, 1, 1}));  // pedal line: half pedal
  EXPECT_EQ(restyled_guide_flags(1, placed, tool), (PianoGuideFlags{0, 1, 1, 1}));  // substitution: dashed
  EXPECT_EQ(restyled_guide_flags(2, placed, tool), placed);                        // hands keep their style
  EXPECT_EQ(row_accent(AppTheme::Nocturn), theme::rgb(0x1C, 0x69, 0xC4));
}

TEST(OptionsBarInstrumentRows, HairpinKindAndLook) {
  namespace hg = shared::hairpin_guide;
  HairpinTool tool;
  tool.last_placed = "h1";
  hg::HairpinGuideData placed;
  placed.id = "h1";
  placed.color = {1, 2, 3, 255};
  // Choosing Arrow leaves the placed crescendo alone and forgets it.
  HairpinChange c = choose_hairpin_kind(tool, hg::HairpinKind::Arrow, std::nullopt);
  EXPECT_TRUE(c.save);
  EXPECT_FALSE(c.write.has_value());
  EXPECT_FALSE(tool.last_placed.has_value());
  // A selected hairpin takes the kind and keeps colour, width and opening.
  placed.width = 3;
  placed.aperture = 20;
  c = choose_hairpin_kind(tool, hg::HairpinKind::Decrescendo, placed);
  ASSERT_TRUE(c.write);
  EXPECT_EQ(c.write->kind, hg::HairpinKind::Decrescendo);
  EXPECT_EQ(c.write->color, placed.color);
  EXPECT_FLOAT_EQ(c.write->aperture, 20);
  // A look change clamps before anything is stored, and writes only a real difference.
  tool.look.width = 0.5f;
  tool.look.aperture = 40;
  tool.look.color = {9, 9, 9, 255};
  c = change_hairpin_look(tool, placed);
  EXPECT_FLOAT_EQ(tool.look.width, 1);
  EXPECT_FLOAT_EQ(tool.look.aperture, 32);
  ASSERT_TRUE(c.write);
  EXPECT_EQ(c.write->kind, placed.kind);
  EXPECT_EQ(c.write->color, (std::array<uint8_t, 4>{9, 9, 9, 255}));
  EXPECT_FALSE(change_hairpin_look(tool, *c.write).write.has_value());
}

TEST(OptionsBarChords, StylePicksArmAndRestyle) {
  namespace cs = shared::chord_symbol;
  ChordArming armed, shown;
  cs::ChordStampData stamp;
  stamp.id = "c1";
  stamp.chord.kind = cs::ChordKind::Minor7;
  stamp.size = 14;
  shown.size = 14;
  ChordStylePicks picks;
  picks.size_index = 1;  // M
  auto rebuilt = apply_chord_style(armed, picks, shown, stamp, stamp);
  ASSERT_TRUE(rebuilt);
  EXPECT_FLOAT_EQ(rebuilt->size, 20);
  EXPECT_EQ(armed.chord.kind, cs::ChordKind::Minor7);  // restyling a selected stamp arms its chord
  // A colour with nothing selected and nothing edited: only the armed colour changes.
  ChordArming a2;
  ChordStylePicks colour;
  colour.colour = std::array<uint8_t, 4>{0xC4, 0x28, 0x28, 255};
  EXPECT_FALSE(apply_chord_style(a2, colour, a2, std::nullopt, std::nullopt).has_value());
  EXPECT_EQ(a2.colour, (std::array<uint8_t, 4>{0xC4, 0x28, 0x28, 255}));
  EXPECT_EQ(a2.chord, cs::Chord{});
  // A stamp already in the picked style is not rewritten.
  cs::ChordStampData same = *rebuilt;
  ChordArming a3;
  a3.size = 20;
  a3.colour = same.color;
  EXPECT_FALSE(apply_chord_style(a3, picks, a3, std::nullopt, same).has_value());
}

}  // namespace
}  // namespace client::options_bar
