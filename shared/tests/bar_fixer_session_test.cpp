// The bar fixer session over a recording host: picking printed notes of an engraved score, trying
// and keeping edits, adding notes, applying in one write, walking back and forward, following a
// changed reading, and reviewing refused bars.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "score_reader/src/pdf/carried.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "shared/src/bar_fixer/length_dial.hpp"
#include "shared/src/bar_fixer/session.hpp"
#include "tests/support/midi_notes.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace bf = shared::bar_fixer;
namespace eng = shared::score_patch_engine;
namespace sp = shared::score_patch;
namespace nt = score_reader::notation;
using score_reader::Frac;

// A host that keeps the stored patches in a list and records what the session asks of it.
struct RecordingHost : bf::FixerHost {
  std::optional<bf::ScorePages> reading;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  std::vector<sp::ScorePatch> stored;
  // Each entry is one write call: first the ids to delete, then the patches to add. Tests count
  // the entries to show that an apply reaches the host as a single change.
  std::vector<std::pair<std::vector<std::string>, std::vector<sp::ScorePatch>>> writes;
  // True stands for a step back and false for a step forward, in the order they were asked.
  std::vector<bool> steps_asked;
  // This is the answer document_step gives. While it is false the session is told that the
  // document had nothing to undo or redo.
  bool document_has_steps = false;
  int next = 0;
  bf::Word confirmations;
  std::vector<bool> picks;

  std::optional<bf::ScorePages> score() override { return reading; }
  std::shared_ptr<const std::vector<uint8_t>> pdf() override { return bytes; }
  std::vector<sp::ScorePatch> patches() override { return stored; }
  void write(const std::vector<std::string>& ids, const std::vector<sp::ScorePatch>& patches) override {
    writes.emplace_back(ids, patches);
    // The named patches go before the new ones are appended. In the other order a new patch stored
    // under an id it replaces would be erased along with the old one.
    std::erase_if(stored, [&](const sp::ScorePatch& p) {
      return std::find(ids.begin(), ids.end(), p.patch_id) != ids.end();
    });
    stored.insert(stored.end(), patches.begin(), patches.end());
  }
  bool document_step(bool back) override {
    steps_asked.push_back(back);
    return document_has_steps;
  }
  std::string new_id() override { return "p" + std::to_string(next++); }
  bf::Word word() override { return confirmations; }
  void set_word(bool notes, const std::vector<std::string>& keys, bool insert) override {
    auto& set = notes ? confirmations.notes : confirmations.bars;
    // The casts to void give both arms of the conditional one type, since insert and erase return
    // different ones.
    for (const auto& k : keys) insert ? (void)set.insert(k) : (void)set.erase(k);
  }
  void picked(bool new_bar) override { picks.push_back(new_bar); }
};

test_support::LilyPondSource session_source(const std::string& name, const std::string& music) {
  // The layout block makes LilyPond write the PDF and the midi block makes it write the MIDI file
  // that one test takes as its truth. Without the tagline the page carries no footer text beside
  // the music.
  return {name, "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\score { " + music + " \\layout { } \\midi { } }\n"};
}

std::vector<uint8_t> bytes_of(const test_support::Engraving& e, const char* extension) {
  // A failed expectation does not stop the function, so after a failed run the bytes may be empty
  // and the caller's own assertions have to catch that.
  EXPECT_EQ(e.run.status, 0) << e.run.err;
  std::ifstream f(e.prefix.string() + extension, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> engrave_for_session(const std::string& name, const std::string& music) {
  const auto source = session_source(name, music);
  return bytes_of(test_support::engraved(source.name, source.text), ".pdf");
}

// C E G C | D F A D | E1, engraved once for every test of this file.
struct Engraved {
  std::vector<uint8_t> pdf;
  bf::ScorePages pages;
};
const Engraved& engraved_score() {
  // The static local runs LilyPond and the reader once, at the first call, and later tests share
  // the result. It is const because a change made by one test would reach the others; a test that
  // wants another reading changes its host's copy.
  static const Engraved e = [] {
    Engraved out;
    out.pdf = engrave_for_session("melody", "{ \\clef treble \\time 4/4 c'4 e'4 g'4 c''4 | d'4 f'4 a'4 d''4 | e'1 }");
    out.pages = bf::ScorePages::read_with(std::make_shared<const std::vector<std::uint8_t>>(out.pdf), {}, {});
    return out;
  }();
  return e;
}

RecordingHost host_over(const Engraved& e) {
  RecordingHost h;
  // Copying the pages copies the shared pointer inside, so the host's reading and the fixture's
  // are the same object until a test swaps it.
  h.reading = e.pages;
  h.bytes = std::make_shared<const std::vector<uint8_t>>(e.pdf);
  return h;
}

// The measure of the first staff holding bar `number`, and its heads.
const nt::MeasureMusic& bar_music(const bf::ScorePages& s, std::size_t number) {
  const auto bars = score_reader::patch_engine::BarIndex::of(*s.pages);
  const auto at = bars.locate(number).at(0);
  // The bar must have been read: for a refused bar there is no music to refer to. The reference
  // leads into the score's own pages, so the score has to outlive it, and at(0) throws when the
  // number is not in the score.
  return *nt::reading_of((*s.pages)[at.page].measures[at.measure].music);
}

TEST(FixerSession, KeptTriesComeBackAndOneApplyWritesThemAllKeptFirst) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto& e = engraved_score();
  ASSERT_EQ(e.pages.pages->size(), 1u);
  const auto& bar1 = bar_music(e.pages, 1);
  ASSERT_EQ(bar1.notes.size(), 4u);
  auto host = host_over(e);
  bf::Session s;
  s.history_on = true;

  // The target is set to bar 1 before the first click. That is why the three clicks below all
  // report a pick with new_bar false.
  ASSERT_TRUE(s.target_bar_on(host, 0, 0, 0));
  EXPECT_EQ(s.target->number, 1u);
  const auto e4 = bar1.heads[1], g4 = bar1.heads[2];
  ASSERT_TRUE(s.click(host, 0, e4.first, e4.second));
  EXPECT_EQ(s.pick.kind, 1);
  EXPECT_EQ(s.pick.note, 1u);
  ASSERT_TRUE(s.sound_request);
  EXPECT_EQ(s.sound_request->midi, 64);
  EXPECT_EQ(s.sound_request->plain_g_clef, true);
  s.choose(host, eng::fix::Accidental{sp::Sharp{}});
  ASSERT_TRUE(s.in_hand);
  EXPECT_EQ(s.in_hand->pitch_offset_semitones, 1);
  // This closes one step of the session's history. The test calls it after each of three edits,
  // which gives these states: the sharp in hand; the G's move in hand with the sharp kept; the
  // sharp in hand with the G's move kept.
  s.note_edits();

  // Another note of the bar sets the sharp aside; picking the E again brings it back.
  ASSERT_TRUE(s.click(host, 0, g4.first, g4.second));
  EXPECT_EQ(s.kept.size(), 1u);
  EXPECT_FALSE(s.in_hand);
  s.step(host, 1);
  ASSERT_TRUE(s.in_hand);
  EXPECT_EQ(eng::moved_steps(*s.in_hand), 1);
  s.note_edits();
  ASSERT_TRUE(s.click(host, 0, e4.first, e4.second));
  ASSERT_TRUE(s.in_hand);
  // The two tries have changed places: the E's sharp has left the kept list to be in hand, and the
  // G's move has gone into it, so the list still holds one entry.
  EXPECT_TRUE(std::holds_alternative<sp::ReplaceAccidental>(s.in_hand->operation));
  ASSERT_EQ(s.kept.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<sp::ReplaceNotehead>(s.kept[0].patch.operation));
  s.note_edits();
  EXPECT_EQ(host.picks, (std::vector<bool>{false, false, false}));

  // Walking back brings the G's move in hand again, forward the sharp.
  s.walk_history(host, true);
  ASSERT_TRUE(s.in_hand);
  EXPECT_TRUE(std::holds_alternative<sp::ReplaceNotehead>(s.in_hand->operation));
  s.walk_history(host, false);
  ASSERT_TRUE(s.in_hand);
  EXPECT_TRUE(std::holds_alternative<sp::ReplaceAccidental>(s.in_hand->operation));
  EXPECT_TRUE(host.steps_asked.empty());

  // Heard before the apply: the sharp in hand and the G's move kept.
  EXPECT_EQ(s.note_midi(host), std::optional<uint8_t>(65));
  const auto note = s.note_passage(host);
  ASSERT_TRUE(note);
  ASSERT_EQ(note->notes.size(), 1u);
  EXPECT_EQ(note->notes[0].midi, 65);

  ASSERT_TRUE(s.apply(host));
  ASSERT_EQ(host.writes.size(), 1u);
  const auto& written = host.writes[0].second;
  ASSERT_EQ(written.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<sp::ReplaceNotehead>(written[0].operation)) << "the kept try first";
  EXPECT_TRUE(std::holds_alternative<sp::ReplaceAccidental>(written[1].operation));
  EXPECT_FALSE(s.in_hand);
  EXPECT_TRUE(s.kept.empty());
  // The tries are now the document's business, so the session's own way back is emptied. The walk
  // at the end of this test depends on it.
  EXPECT_TRUE(s.history.back.empty());

  // The fixes as the reading takes them: E sharp sounds F, the G moved up a step sounds A.
  const auto fixed = eng::fixed_reading(*e.pages.pages, host.stored);
  const auto bars = score_reader::patch_engine::BarIndex::of(fixed);
  const auto at = bars.locate(1).at(0);
  const auto* music = nt::reading_of(fixed[at.page].measures[at.measure].music);
  ASSERT_TRUE(music);
  std::vector<uint8_t> midis;
  for (const auto& n : music->notes) midis.push_back(n.midi);
  // From 60, 64, 67, 72 as printed, the sharp takes 64 to 65, and one staff step up from G lands
  // on A, two semitones higher, so 67 becomes 69.
  EXPECT_EQ(midis, (std::vector<uint8_t>{60, 65, 69, 72}));
  // And as the bar plays, with the bar after it in context.
  s.context_after = true;
  const auto played = s.passage(host);
  ASSERT_TRUE(played);
  std::vector<uint8_t> heard;
  for (const auto& n : played->notes) heard.push_back(n.midi);
  EXPECT_EQ(heard, (std::vector<uint8_t>{60, 65, 69, 72, 62, 65, 69, 74}));
  // At 120 a quarter lasts half a second, so the second frame starts at 0.5 s and the eighth ends
  // at 8 × 0.5 = 4 s. The frame is named after the sounding pitch: the E sharp shows as F4.
  const auto frames = played->dial_frames(120, shared::note_name::NoteNameFormat::Scientific);
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_EQ(frames[1].names, std::vector<std::string>{"F4"});
  EXPECT_FLOAT_EQ(frames[1].t_secs, 0.5f);
  EXPECT_FLOAT_EQ(frames[7].end_secs, 4.0f);

  // After the apply a walk back falls through to the document's own undo.
  s.walk_history(host, true);
  EXPECT_EQ(host.steps_asked, (std::vector<bool>{true}));
}

TEST(FixerSession, MovesStopAtFourteenStepsAndBackToPrintDeletesTheStoredMove) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto& e = engraved_score();
  const auto c4 = bar_music(e.pages, 1).heads[0];
  auto host = host_over(e);
  bf::Session s;
  ASSERT_TRUE(s.click(host, 0, c4.first, c4.second));
  for (int i = 0; i < 14; ++i) s.step(host, 1);
  ASSERT_TRUE(s.in_hand);
  EXPECT_EQ(eng::moved_steps(*s.in_hand), 14);
  EXPECT_FALSE(s.message);
  // The fifteenth step is refused with a message and the move stays at 14. The twelve steps down
  // then leave 14 - 12 = 2, so what is applied is a real move with a drawn place apart from the
  // print.
  s.step(host, 1);
  EXPECT_EQ(s.message, std::optional<std::string>(bf::kAsFarAsItMoves));
  EXPECT_EQ(eng::moved_steps(*s.in_hand), 14);
  for (int i = 0; i < 12; ++i) s.step(host, -1);
  ASSERT_TRUE(s.apply(host));
  ASSERT_EQ(host.stored.size(), 1u);
  const std::string move_id = host.stored[0].patch_id;

  // Clicking the moved head where it is drawn now picks the printed note; back to 0 steps is a try
  // that writes nothing and deletes the stored move.
  const float drawn_y = host.stored[0].glyph_origin[1];
  ASSERT_TRUE(s.click(host, 0, c4.first, drawn_y));
  // The click was made at the height of the moved head, yet the pick reports the printed one.
  // Further moves are therefore counted from the print and do not add up on top of the stored
  // move.
  EXPECT_FLOAT_EQ(s.pick.head[1], c4.second);
  s.move_to(host, 0, c4.first, c4.second);
  ASSERT_TRUE(s.in_hand);
  EXPECT_TRUE(s.back_to_print);
  ASSERT_TRUE(s.apply(host));
  ASSERT_EQ(host.writes.size(), 2u);
  // The deletion travels as an id with no patch to replace it. A stored move of 0 steps would look
  // the same on the page but leave a patch behind.
  EXPECT_EQ(host.writes[1].first, std::vector<std::string>{move_id});
  EXPECT_TRUE(host.writes[1].second.empty());
  EXPECT_TRUE(host.stored.empty());

  // A note with no stored move moved back to 0 steps leaves nothing in hand.
  s.move_to(host, 0, c4.first, c4.second);
  // With nothing stored and nothing moved there is no work to apply, so neither a patch nor the
  // back-to-print mark may remain.
  EXPECT_FALSE(s.in_hand);
  EXPECT_FALSE(s.back_to_print);
}

TEST(FixerSession, AddedNotesAreDraftedTakenUpAndWrittenWithTheirCompanions) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto& e = engraved_score();
  auto host = host_over(e);
  bf::Session s;
  // Bar 3 holds one whole note: a quarter placed right of it starts on the grid.
  ASSERT_TRUE(s.target_bar_on(host, 0, 0, 3));
  const auto& bar3 = bar_music(e.pages, 3);
  const auto head = bar3.heads[0];
  const auto& m = (*e.pages.pages)[s.target->page].measures[s.target->measure];
  s.pick_length(8, false);
  s.pick_length(8, false);
  EXPECT_FALSE(s.picked_length) << "picking a value twice unpicks it";
  s.pick_length(4, false);
  // Six tenths of the way from the whole note's head to the bar's right edge. The height is that
  // of the printed E, so the new note is an E4, MIDI 64.
  const float x = head.first + 0.6f * (m.x1 - head.first);
  s.add_at(host, *s.target, x, head.second);
  ASSERT_EQ(s.drafts.size(), 1u);
  ASSERT_TRUE(s.in_hand);
  // This reference leads into the patch in hand. Choosing a sign builds the patch anew, so the
  // later check fetches the operation again instead of using it.
  const auto& added = std::get<sp::InsertNote>(s.in_hand->operation);
  EXPECT_EQ(added.midi, 64);
  EXPECT_EQ(added.dur, (sp::Fraction{1, 4}));
  ASSERT_TRUE(s.sound_request);
  EXPECT_EQ(s.sound_request->midi, 64);
  s.choose(host, eng::fix::Accidental{sp::Flat{}});
  EXPECT_EQ(std::get<sp::InsertNote>(s.in_hand->operation).midi, 63);
  ASSERT_EQ(s.in_hand_others.size(), 1u);
  // The sign is a patch of its own, tied to its note by the id with "+sign" added. Deleting or
  // replacing the note has to take this companion along.
  EXPECT_EQ(s.in_hand_others[0].patch_id, s.in_hand->patch_id + "+sign");
  // The value 4 is already picked, but as a note. Asking for it as a rest changes the kind and
  // does not unpick it, and the draft in hand follows.
  s.pick_length(4, true);
  EXPECT_TRUE(s.drafts.back().rest);
  EXPECT_FALSE(s.drafts.back().accidental) << "a note turned into a rest loses its sign";
  s.pick_length(4, false);
  // Turning the rest back into a note does not bring the sign back, so the flat is chosen again.
  // Without this the apply would store one patch instead of two.
  s.choose(host, eng::fix::Accidental{sp::Flat{}});
  ASSERT_TRUE(s.apply(host));
  ASSERT_EQ(host.stored.size(), 2u);
  const std::string id = host.stored[0].patch_id;

  // Taken up again and applied: the stored note and its sign are replaced.
  s.picked_length.reset();
  const auto& b = host.stored[0].bounding_box;
  // The click goes to the middle of the stored note's box. The draft made from it remembers the id
  // it replaces and reads the flat back as -1.
  ASSERT_TRUE(s.take_up_note(host, 0, b.x + b.width / 2, b.y + b.height / 2));
  ASSERT_EQ(s.drafts.size(), 1u);
  EXPECT_EQ(s.drafts[0].replaces, std::optional<std::string>(id));
  EXPECT_EQ(s.drafts[0].accidental, std::optional<int8_t>(-1));
  s.step(host, 1);
  ASSERT_TRUE(s.apply(host));
  EXPECT_EQ(host.writes.back().first, (std::vector<std::string>{id, id + "+sign"}));
  ASSERT_FALSE(host.stored.empty());
  // The step also drops the flat: an F flat would sound 64, and the stored note is 65. Both old
  // ids go in the same write, so no sign is left without its note.
  EXPECT_EQ(std::get<sp::InsertNote>(host.stored[0].operation).midi, 65) << "a step up from E is F";

  // A bar placed on nothing: no length, no note.
  s.forget_session();
  EXPECT_FALSE(s.picked_length);
}

TEST(FixerSession, AChangedReadingDropsTheWorkButKeepsThePickedLength) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto& e = engraved_score();
  auto host = host_over(e);
  bf::Session s;
  s.history_on = true;
  const auto c4 = bar_music(e.pages, 1).heads[0];
  ASSERT_TRUE(s.click(host, 0, c4.first, c4.second));
  s.choose(host, eng::fix::Erase{});
  ASSERT_TRUE(s.in_hand);
  s.note_edits();
  s.picked_length = 8;
  // The same pages under a new identity: a new reading.
  host.reading->pages = std::make_shared<const bf::Pages>(*e.pages.pages);
  EXPECT_TRUE(s.refresh_read(host));
  EXPECT_FALSE(s.in_hand);
  EXPECT_FALSE(s.target);
  EXPECT_FALSE(s.history.current);
  EXPECT_EQ(s.picked_length, std::optional<uint32_t>(8));
  EXPECT_EQ(s.scan_status, 0);
}

TEST(FixerSession, ASlurJoinsTwoNotesOfAStaffFlipsAndIsHeardAsLegato) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto& e = engraved_score();
  const auto& bar1 = bar_music(e.pages, 1);
  auto host = host_over(e);
  bf::Session s;
  const auto c4 = bar1.heads[0], e4 = bar1.heads[1];
  ASSERT_TRUE(s.click(host, 0, c4.first, c4.second));
  s.choose(host, eng::fix::Accidental{sp::Sharp{}});
  // A slur is not started over an edit in hand. The sharp stays, the tool stays off and a message
  // asks for the apply first.
  s.pick_slur();
  EXPECT_EQ(s.message, std::optional<std::string>(bf::kApplyFirst));
  EXPECT_TRUE(std::holds_alternative<bf::slur_step::Off>(s.slur));
  // With the sharp written, the tool arms and clears the picked length.
  ASSERT_TRUE(s.apply(host));
  // The written sharp is taken out of the host again, so that the slur is the only stored patch
  // when the test counts them and looks for page slurs.
  host.stored.clear();
  s.picked_length = 4;
  s.pick_slur();
  EXPECT_TRUE(std::holds_alternative<bf::slur_step::Armed>(s.slur));
  EXPECT_FALSE(s.picked_length);

  // Nothing under the click, then the C, then the E.
  EXPECT_FALSE(s.click(host, 0, c4.first, c4.second - 0.2f));
  EXPECT_EQ(s.message, std::optional<std::string>(bf::kSlurClick));
  ASSERT_TRUE(s.click(host, 0, c4.first, c4.second));
  ASSERT_TRUE(std::holds_alternative<bf::slur_step::First>(s.slur));
  ASSERT_TRUE(s.click(host, 0, e4.first, e4.second));
  ASSERT_TRUE(s.slur_in_hand());
  const auto placed = std::get<bf::slur_step::Placed>(s.slur);
  EXPECT_FALSE(placed.above) << "heads in the lower half of the staff take the slur below";
  // This is a copy, because each flip rebuilds the patch in hand. The comparison after two flips
  // looks at the work and leaves patch ids aside.
  const auto first_build = *s.in_hand;
  s.flip_slur(host);
  EXPECT_TRUE(std::get<bf::slur_step::Placed>(s.slur).above);
  s.flip_slur(host);
  EXPECT_TRUE(bf::same_patch_work(*s.in_hand, first_build)) << "flipped twice: the first side again";
  ASSERT_TRUE(s.apply(host));
  ASSERT_EQ(host.stored.size(), 1u);

  // Heard: the C slurs into the E.
  const auto slurs = eng::slur::page_slurs(*e.pages.pages, host.stored);
  ASSERT_EQ(slurs.size(), 1u);
  const auto& m = (*e.pages.pages)[0].measures[s.target->measure];
  const auto& staff = (*e.pages.pages)[0].staves[m.staff];
  // The rectangle is the bar's width and the staff's height with 0.05 of the page added above and
  // below, so heads outside the staff lines still fall within it.
  auto heard = e.pages.music_with_fixes(0, {m.x0, staff.top - 0.05f, m.x1, staff.bottom + 0.05f}, 1, 0, {}, {}, slurs);
  ASSERT_TRUE(std::holds_alternative<shared::hidden_bars::VoicedMusic>(heard));
  const auto& notes = std::get<shared::hidden_bars::VoicedMusic>(heard).notes;
  ASSERT_GE(notes.size(), 2u);
  EXPECT_TRUE(notes[0].slur_out);
  EXPECT_TRUE(notes[1].slur_in);
  EXPECT_FALSE(notes[1].slur_out);
}

TEST(FixerSession, TypedPitchesAndLengthsAreTriedOnThePickedNote) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto& e = engraved_score();
  const auto& bar1 = bar_music(e.pages, 1);
  auto host = host_over(e);
  bf::Session s;
  const auto e4 = bar1.heads[1], c5 = bar1.heads[3];
  ASSERT_TRUE(s.click(host, 0, e4.first, e4.second));
  EXPECT_EQ(s.note_length(host), std::optional<Frac>(Frac{1, 4}));
  EXPECT_EQ(s.key(), std::optional<nt::Key>(nt::Key{})) << "C major";
  EXPECT_FALSE(s.set_pitch(host, "H9"));
  EXPECT_EQ(s.message, std::optional<std::string>(bf::kWritePitch));
  ASSERT_TRUE(s.set_pitch(host, "F#4"));
  ASSERT_TRUE(s.in_hand);
  // F sharp is reached as a move plus a sign: E to F is one staff step and one semitone, and the
  // sharp adds the second semitone, so the offset is 2 and the pitch 64 + 2 = 66. The sign itself
  // is drawn by a companion patch.
  EXPECT_EQ(eng::moved_steps(*s.in_hand), 1);
  EXPECT_EQ(s.in_hand->pitch_offset_semitones, 2);
  ASSERT_EQ(s.in_hand_others.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<sp::Sharp>(s.in_hand_others[0].glyph_type));
  EXPECT_EQ(s.note_midi(host), std::optional<uint8_t>(66));

  // The last quarter of the full bar made a half runs past the barline; an eighth does not.
  ASSERT_TRUE(s.click(host, 0, c5.first, c5.second));
  // The C is the fourth quarter and starts at 3/4. A half would end at 5/4, beyond the bar's 4/4,
  // while an eighth ends at 7/8. The call still returns true for the half: the length is tried,
  // and the message is a warning.
  ASSERT_TRUE(s.set_length(host, 1, 2));
  EXPECT_EQ(s.message, std::optional<std::string>(bf::kPastBarline));
  ASSERT_TRUE(s.set_length(host, 1, 8));
  EXPECT_FALSE(s.message);
  EXPECT_FALSE(s.back_to_print);
  ASSERT_TRUE(s.set_length(host, 1, 4));
  EXPECT_TRUE(s.back_to_print) << "its own length";
  EXPECT_FALSE(s.set_length(host, 0, 1));
  ASSERT_TRUE(s.set_length(host, 1, 8));
  ASSERT_TRUE(s.apply(host));
  // Picking the C set the E's edits aside without losing them, so one apply stores the E's move,
  // its sharp and the C's length.
  ASSERT_EQ(host.stored.size(), 3u) << "the moved E with its sign, and the length";
  EXPECT_EQ(s.note_length(host), std::optional<Frac>(Frac{1, 8}));
}

// (whole notes from the start, MIDI number) of every note, sorted.
std::vector<std::pair<double, int>> onsets_of(const std::vector<shared::score_audio::ScoreNote>& notes) {
  std::vector<std::pair<double, int>> out;
  // The denominator is raised to at least 1 so that a zero cannot divide. Sorting makes the order
  // in which the notes were collected irrelevant, and onsets such as 1/4 or 3/2 are exact in
  // binary, so plain equality works on the doubles.
  for (const auto& n : notes) out.emplace_back(double(n.onset_num) / std::max(n.onset_den, 1u), n.midi);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FixerSession, AFixedWrongScoreSoundsAndReadsAsTheRightOneLilyPondEngraves) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto both = test_support::engraved_all(
      {session_source("wrong", "{ \\clef treble \\time 4/4 c'4 e'4 g'4 c''4 | d'2 r2 | g'2 g'2 }"),
       session_source("right", "{ \\clef treble \\time 4/4 c'4 f'4 a'4 c''4 | d'2 e'2 | g'1 }")});
  const auto wrong_pdf = bytes_of(both[0], ".pdf");
  const auto right_midi = test_support::read_midi_notes(bytes_of(both[1], ".midi"));
  ASSERT_GT(right_midi.per_quarter, 0u);
  std::vector<std::pair<double, int>> truth;
  // A MIDI tick count is divided by the ticks of a whole note, four quarters: a note one quarter
  // in has a tick equal to per_quarter and lands at 0.25. The assertion above keeps this from
  // dividing by zero.
  for (const auto& n : right_midi.ons) truth.emplace_back(double(n.tick) / (4.0 * right_midi.per_quarter), n.pitch);
  std::sort(truth.begin(), truth.end());

  Engraved e{wrong_pdf, bf::ScorePages::read_with(std::make_shared<const std::vector<std::uint8_t>>(wrong_pdf), {}, {})};
  auto host = host_over(e);
  bf::Session s;
  s.history_on = true;
  const auto& bar1 = bar_music(e.pages, 1);
  const auto& bar2 = bar_music(e.pages, 2);
  const auto& bar3 = bar_music(e.pages, 3);
  ASSERT_EQ(bar1.heads.size(), 4u);
  ASSERT_EQ(bar3.heads.size(), 2u);

  // Bar 1: a sharp on the E and the G one step up, kept together and applied in one write.
  ASSERT_TRUE(s.click(host, 0, bar1.heads[1].first, bar1.heads[1].second));
  s.choose(host, eng::fix::Accidental{sp::Sharp{}});
  s.note_edits();
  ASSERT_TRUE(s.click(host, 0, bar1.heads[2].first, bar1.heads[2].second));
  s.step(host, 1);
  s.note_edits();
  ASSERT_TRUE(s.apply(host));
  EXPECT_EQ(host.writes.size(), 1u);

  // Bar 2: a half-note E in place of the rest.
  ASSERT_TRUE(s.target_bar_on(host, 0, 0, 2));
  const auto& m2 = (*e.pages.pages)[0].measures[s.target->measure];
  s.pick_length(2, false);
  const auto d = bar2.heads[0];
  const float e4_y = bar1.heads[1].second;
  // Halfway from the D to the bar's right edge is where the half rest stands. The height is
  // borrowed from the E printed in bar 1, which holds only while both bars share one staff line on
  // the page.
  s.add_at(host, *s.target, d.first + 0.5f * (m2.x1 - d.first), e4_y);
  ASSERT_TRUE(s.in_hand) << s.message.value_or("");
  s.note_edits();
  ASSERT_TRUE(s.apply(host));
  // The same value picked again takes the length off, so that clicks pick printed notes instead of
  // adding new ones.
  s.pick_length(2, false);

  // Bar 3: a slur over the two Gs, which the right source engraves as a tie.
  s.pick_slur();
  ASSERT_TRUE(s.click(host, 0, bar3.heads[0].first, bar3.heads[0].second));
  // The right source has a single whole G in bar 3, so its MIDI has one onset there. The slur
  // between two equal pitches therefore has to swallow the second onset, or the played list would
  // be one note longer than the truth.
  ASSERT_TRUE(s.click(host, 0, bar3.heads[1].first, bar3.heads[1].second)) << s.message.value_or("");
  ASSERT_TRUE(s.apply(host));

  // What it plays.
  const auto bars = score_reader::patch_engine::BarIndex::of(*e.pages.pages);
  auto played = eng::passage::span_passage(*e.pages.pages, bars, 1, 1, 3, host.stored, 1);
  ASSERT_TRUE(std::holds_alternative<eng::passage::SpanPassage>(played));
  EXPECT_EQ(onsets_of(std::get<eng::passage::SpanPassage>(played).notes), truth);

  // The patches burnt into the PDF, the fixed reading carried inside it.
  auto carried = score_reader::pdf::carry_reading(wrong_pdf, *e.pages.pages);
  ASSERT_TRUE(carried) << carried.error();
  auto out = eng::flatten_patches(*carried, host.stored);
  ASSERT_TRUE(out) << out.error();
  auto score = score_reader::pdf::ScorePdf::load(*out);
  ASSERT_TRUE(score);
  auto inside = score_reader::pdf::embedded_reading(*score);
  ASSERT_TRUE(inside);
  std::vector<int> read_back;
  // The bar index was made from the unfixed pages. It can be used on the embedded ones because the
  // fixes change notes inside measures and leave the measures in place.
  for (std::size_t n = 1; n <= 2; ++n) {
    const auto at = bars.locate(n).at(0);
    const auto* r = nt::reading_of(inside->at(at.page).measures.at(at.measure).music);
    ASSERT_TRUE(r);
    for (const auto& note : r->notes) read_back.push_back(note.midi);
  }
  EXPECT_EQ(read_back, (std::vector<int>{60, 65, 69, 72, 62, 64}));

  // Walking back over the last apply undoes it in the document; forward redoes it.
  host.document_has_steps = true;
  s.walk_history(host, true);
  s.walk_history(host, false);
  EXPECT_EQ(host.steps_asked, (std::vector<bool>{true, false}));
}

TEST(FixerSession, PlayingTheSameNoteAgainStepsThroughTheMelody) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto& e = engraved_score();
  const auto c4 = bar_music(e.pages, 1).heads[0];
  auto host = host_over(e);
  bf::Session s;
  ASSERT_TRUE(s.click(host, 0, c4.first, c4.second));
  std::vector<int> heard;
  for (int i = 0; i < 6; ++i) {
    // The first play gives the picked note itself and later ones move on. After C E G C the fifth
    // play crosses the barline, and the target follows into bar 2.
    const auto p = s.play_note(host);
    ASSERT_TRUE(p) << i;
    ASSERT_EQ(p->passage.notes.size(), 1u);
    heard.push_back(p->passage.notes[0].midi);
    EXPECT_FALSE(p->moved_page);
  }
  EXPECT_EQ(heard, (std::vector<int>{60, 64, 67, 72, 62, 65})) << "on into bar 2";
  EXPECT_EQ(s.target->number, 2u);
  // A sharp tried on the note is heard with it.
  s.choose(host, eng::fix::Accidental{sp::Sharp{}});
  // A new try makes the next play repeat the note instead of moving on: it sounds the F with its
  // sharp, 65 + 1 = 66, and not the A, 69, that comes next in the bar.
  const auto sharp = s.play_note(host);
  ASSERT_TRUE(sharp);
  EXPECT_EQ(sharp->passage.notes[0].midi, 66);
  EXPECT_EQ(sharp->passage.notes[0].dur_den, 4u);
}

TEST(FixerSession, BarsOpenByTheirOrdinalAndContextBarsAreNeverEdited) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto& e = engraved_score();
  auto host = host_over(e);
  bf::Session s;
  struct Row {
    std::size_t nth;
    std::optional<std::size_t> number;
  };
  // Ordinals 0 and 1 both open the first bar, and 4 opens nothing, as the staff has three.
  for (const Row& r : {Row{0, 1}, Row{1, 1}, Row{3, 3}, Row{4, std::nullopt}}) {
    // The target is cleared first, so a row cannot pass on the bar the previous row opened.
    s.target.reset();
    EXPECT_EQ(s.target_bar_on(host, 0, 0, r.nth), r.number.has_value()) << r.nth;
    if (r.number) {
      EXPECT_EQ(s.target->number, *r.number) << r.nth;
    }
  }
  EXPECT_FALSE(s.target_bar_on(host, 0, 5, 1)) << "a staff the page lacks";
  EXPECT_FALSE(s.target_bar_on(host, 3, 0, 1)) << "a page the score lacks";

  // The context range stops at the score's ends.
  s.target_bar_on(host, 0, 0, 1);
  s.context_before = s.context_after = true;
  EXPECT_EQ(s.context_range(), (std::pair<std::size_t, std::size_t>{1, 2}));
  s.target_bar_on(host, 0, 0, 3);
  EXPECT_EQ(s.context_range(), (std::pair<std::size_t, std::size_t>{2, 3}));

  // With bar 2 in context before bar 3, a click on it is ignored; a sharp tried in bar 3 stays.
  const auto& bar2 = bar_music(e.pages, 2);
  const auto& bar3 = bar_music(e.pages, 3);
  ASSERT_TRUE(s.click(host, 0, bar3.heads[0].first, bar3.heads[0].second));
  s.choose(host, eng::fix::Accidental{sp::Sharp{}});
  ASSERT_TRUE(s.in_hand);
  EXPECT_FALSE(s.click(host, 0, bar2.heads[0].first, bar2.heads[0].second));
  EXPECT_TRUE(s.in_hand);
  EXPECT_EQ(s.target->number, 3u);

  // Read-only: applying keeps the try and says why.
  s.read_only = true;
  EXPECT_FALSE(s.apply(host));
  EXPECT_EQ(s.message, std::optional<std::string>(bf::kReadOnly));
  EXPECT_TRUE(s.in_hand);
  EXPECT_TRUE(host.writes.empty());
  s.read_only = false;

  // Shown as printed: a click on the bar says so and changes nothing; a click elsewhere leaves
  // the printed view.
  s.set_original(true);
  EXPECT_FALSE(s.click(host, 0, bar3.heads[0].first, bar3.heads[0].second));
  EXPECT_EQ(s.message, std::optional<std::string>(bf::kAsPrinted));
  EXPECT_TRUE(s.original);
  EXPECT_TRUE(s.in_hand);
  // Context is switched off before the next click, which is meant as a pick in another bar: it
  // ends the printed view, moves the target and drops the tries made in bar 3.
  s.context_before = s.context_after = false;
  const auto& bar1 = bar_music(e.pages, 1);
  EXPECT_TRUE(s.click(host, 0, bar1.heads[0].first, bar1.heads[0].second));
  EXPECT_FALSE(s.original);
  EXPECT_EQ(s.target->number, 1u);
  EXPECT_TRUE(s.kept.empty()) << "a pick in another bar drops the tries";
}

TEST(FixerSession, DraggingAHeadMovesItByWholeSteps) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto& e = engraved_score();
  const auto& bar1 = bar_music(e.pages, 1);
  const auto g4 = bar1.heads[2];
  const auto& staff = (*e.pages.pages)[0].staves[0];
  // Five staff lines enclose four spaces, so this is the height of one space. A staff step is half
  // of it, and page heights grow downwards, so subtracting from the height drags the head up.
  const float ss = (staff.bottom - staff.top) / 4;
  auto host = host_over(e);
  bf::Session s;
  s.drag_start(host, 0, g4.first, g4.second);
  ASSERT_TRUE(s.drag.active);
  s.drag_to(host, g4.second - 0.2f * ss);
  EXPECT_FALSE(s.in_hand) << "less than a quarter space: no step";
  s.drag_to(host, g4.second - 1.0f * ss);
  ASSERT_TRUE(s.in_hand);
  EXPECT_EQ(eng::moved_steps(*s.in_hand), 2);
  EXPECT_EQ(s.in_hand->pitch_offset_semitones, 4) << "G up two steps is B";
  // The distance is measured from where the drag began and not from the last position: after two
  // steps up, half a space below the start gives -1 in all.
  s.drag_to(host, g4.second + 0.5f * ss);
  EXPECT_EQ(eng::moved_steps(*s.in_hand), -1);
  // A drag started on an added draft moves the draft.
  s.click(host, 0, 0.0f, 0.0f);
  s.pick_length(4, false);
  ASSERT_TRUE(s.target_bar_on(host, 0, 0, 3));
  const auto& m3 = (*e.pages.pages)[0].measures[s.target->measure];
  const auto w = bar_music(e.pages, 3).heads[0];
  s.add_at(host, *s.target, w.first + 0.6f * (m3.x1 - w.first), w.second);
  ASSERT_EQ(s.drafts.size(), 1u);
  const auto box = s.in_hand->bounding_box;
  const int32_t before = s.drafts[0].step;
  s.drag_start(host, 0, box.x + box.width / 2, box.y + box.height / 2);
  ASSERT_TRUE(s.drag.active);
  s.drag_to(host, box.y + box.height / 2 - ss);
  // A draft's step counts downwards on the page, unlike the count of a moved printed head: one
  // space up lowers it by 2.
  EXPECT_EQ(s.drafts[0].step, before - 2);
}

TEST(FixerSession, AWalkWithNothingToWalkFallsThroughToTheDocument) {
  RecordingHost host;
  bf::Session s;
  s.history_on = true;
  s.walk_history(host, true);
  // The host was asked but had nothing to undo, so no forward step is recorded. Recording one
  // would offer a redo of something that never happened.
  EXPECT_EQ(host.steps_asked, (std::vector<bool>{true}));
  EXPECT_TRUE(s.history.forward.empty());
  host.document_has_steps = true;
  s.walk_history(host, true);
  EXPECT_EQ(s.history.forward.size(), 1u);
  // The entry holds no tries and only marks that the document took the step. Walking forward over
  // it must therefore ask the host again, with false.
  EXPECT_TRUE(s.history.forward[0].document);
  s.walk_history(host, false);
  EXPECT_EQ(host.steps_asked, (std::vector<bool>{true, true, false}));
}

sp::ScorePatch plain_patch(std::string id) {
  sp::ScorePatch p;
  p.patch_id = std::move(id);
  p.operation = sp::ReplaceNotehead{};
  p.bounding_box = {0.1f, 0.2f, 0.01f, 0.01f};
  // The centre lies at the middle of the box: 0.1 + 0.01 / 2 = 0.105 across and 0.205 down.
  p.head_center = std::array<float, 2>{0.105f, 0.205f};
  return p;
}

TEST(FixerIdentity, SameWorkSameEditAndDeletion) {
  bf::Tried a, b;
  a.in_hand = plain_patch("x");
  b.in_hand = plain_patch("y");
  EXPECT_TRUE(a.same_work(b)) << "patch ids aside";
  a.kept.push_back({plain_patch("k"), {}, false});
  b.kept.push_back({plain_patch("l"), {}, true});
  EXPECT_FALSE(a.same_work(b)) << "a kept try's back-to-print differs";
  b.kept[0].back_to_print = false;
  // NaN differs from itself under ordinary float comparison. With that rule two equal tries would
  // look like different work each time they were compared.
  a.in_hand->bounding_box.x = NAN;
  b.in_hand->bounding_box.x = NAN;
  EXPECT_TRUE(a.same_work(b)) << "a NaN equals a NaN";
  a.slur = bf::slur_step::Armed{};
  EXPECT_TRUE(a.same_work(b)) << "an armed slur tool is no slur work";

  struct Row {
    const char* what;
    sp::ScorePatch stored, tried;
    bool same;
  };
  auto on_page = [](sp::ScorePatch p, uint16_t page) {
    p.page_index = page;
    return p;
  };
  auto with_glyph = [](sp::ScorePatch p) {
    p.glyph_type = sp::NoteHeadHalf{};
    return p;
  };
  auto length = [](std::optional<std::array<float, 2>> head) {
    sp::ScorePatch p;
    p.operation = sp::SetLength{{1, 8}};
    p.head_center = head;
    return p;
  };
  auto nan_box = [](sp::ScorePatch p) {
    p.bounding_box.y = NAN;
    return p;
  };
  // Two patches count as the same edit by their place and kind of operation and not by the glyph
  // or the id. Lengths are told apart by the heads they belong to, and two without a head match
  // each other.
  const Row rows[] = {
      {"heads with equal boxes, other glyphs", plain_patch("a"), with_glyph(plain_patch("b")), true},
      {"on other pages", plain_patch("a"), on_page(plain_patch("b"), 1), false},
      {"lengths without heads", length(std::nullopt), length(std::nullopt), true},
      {"lengths of other heads", length(std::array<float, 2>{0, 0}), length(std::array<float, 2>{1, 0}), false},
      {"a NaN in both boxes", nan_box(plain_patch("a")), nan_box(plain_patch("b")), true},
  };
  for (const Row& r : rows) EXPECT_EQ(bf::same_edit(r.stored, r.tried), r.same) << r.what;

  struct Del {
    const char* id;
    const char* key;
    bool gone;
  };
  // An id takes with it the key equal to it and keys that continue it with a plus sign, so "a"
  // deletes "a+sign" but not "ab". A bare prefix test would delete the patches of other notes.
  for (const Del& d : {Del{"a", "a", true}, Del{"a", "a+sign", true}, Del{"a", "a+sign+x", true},
                       Del{"a", "ab", false}, Del{"ab", "a", false}, Del{"a", "b+a", false}})
    EXPECT_EQ(bf::deletes(d.id, d.key), d.gone) << d.id << " " << d.key;
}

// Three bars on one staff: 1 and 3 refused because they do not fill (each with a partial reading
// that sounds), 2 read, 4 refused as a tuplet with nothing heard.
bf::ScorePages refused_pages() {
  bf::Pages pages(1);
  auto& p = pages[0];
  p.staves.push_back({0.2f, 0.24f, 0.1f, 0.9f, 0, std::nullopt});
  auto bar = [](float x0, nt::Music music, bool partial) {
    nt::Measure m;
    m.staff = 0;
    m.x0 = x0;
    m.x1 = x0 + 0.2f;
    m.clef = score_reader::symbols::Clef::G;
    m.music = std::move(music);
    // The partial reading is what can still be heard of a refused bar. Bars 1 and 3 get one and
    // bar 4 does not, which makes the review treat bar 4 as silent and not as open.
    if (partial) {
      nt::MeasureMusic heard;
      heard.notes = {{64, {0, 1}, {1, 4}, 0}};
      heard.heads = {{x0 + 0.05f, 0.24f}};
      m.partial = heard;
    }
    return m;
  };
  nt::MeasureMusic read;
  read.length = {1, 1};
  read.notes = {{64, {0, 1}, {1, 1}, 0}};
  read.heads = {{0.35f, 0.24f}};
  p.measures = {bar(0.1f, nt::Err{nt::Unplayable::DoesNotFill}, true), bar(0.3f, nt::Ok{read}, false),
                bar(0.5f, nt::Err{nt::Unplayable::DoesNotFill}, true), bar(0.7f, nt::Err{nt::Unplayable::Tuplet}, false)};
  bf::ScorePages s = bf::ScorePages::from_pages(std::make_shared<const bf::Pages>(std::move(pages)));
  auto f = std::make_shared<shared::hidden_bars::ScoreFingerprint>();
  // The hash becomes part of each confirmation key, so a confirmation belongs to one score.
  // Without a hash there is no key and nothing could be confirmed.
  f->hash = "abc";
  s.fingerprint = f;
  return s;
}

TEST(FixerReview, StepsThroughBarsInDoubtAndConfirmsTheSameIssueTogether) {
  RecordingHost host;
  host.reading = refused_pages();
  host.confirmations.user = "ann";
  bf::Session s;
  ASSERT_TRUE(s.step_problem(host, true));
  EXPECT_EQ(s.target->number, 1u);
  EXPECT_EQ(s.confirm_state(host), bf::ConfirmState::Open);
  EXPECT_EQ(s.compare_label(host), std::optional<std::string>("With doubts"));
  const auto same = s.same_issue_others(host);
  ASSERT_EQ(same.size(), 1u) << "bar 4 is refused for another reason";
  EXPECT_EQ(same[0].bar, 3u);
  EXPECT_EQ(bf::same_issue_label(s.same_issue_count(host)), "Also the 1 other bar with this issue");

  s.set_also_same_issue(true);
  s.confirm(host);
  // The keys differ only in the bar number, the fifth part. Bar 3 shares the refusal of bar 1 and
  // goes along with it; bar 4 is refused as a tuplet and stays out.
  EXPECT_EQ(host.confirmations.bars, (std::set<std::string>{"ann|abc|0|0|1|0.1.0", "ann|abc|0|0|3|0.1.0"}));
  EXPECT_EQ(s.confirm_state(host), bf::ConfirmState::Confirmed);
  EXPECT_EQ(s.confirmed_too_said(), std::optional<std::string>("Also marked correct: bar 3 (page 1)"));

  // Bar 4 is the only problem left; it is silent, and stepping either way finds it again.
  EXPECT_EQ(s.step_problem(host, true)->number, 4u);
  EXPECT_EQ(s.confirm_state(host), bf::ConfirmState::Silent);
  // Bars confirmed or read are skipped and the search wraps round the score, so with one problem
  // left it returns to the bar it started from.
  EXPECT_EQ(s.step_problem(host, true)->number, 4u);
  EXPECT_EQ(s.step_problem(host, false)->number, 4u);

  // Withdrawing bar 1 withdraws bar 3 with it; a bar confirmed on its own stays.
  s.target_bar_on(host, 0, 0, 3);
  // This key was not added by the joint confirmation. It must survive the withdrawal, which shows
  // that only the bars confirmed along with bar 1 are taken back with it.
  host.confirmations.bars.insert("ann|abc|0|0|9|0.1.0");
  s.target = bf::BarRef{0, 0, 0, 1};
  s.unconfirm(host);
  EXPECT_EQ(host.confirmations.bars, (std::set<std::string>{"ann|abc|0|0|9|0.1.0"}));
  EXPECT_FALSE(s.confirmed_too_said());

  // The choice made on bar 1, then confirming bar 3, confirms bar 3 alone.
  s.set_also_same_issue(true);
  // The choice belongs to the bar it was made on. If it carried over, confirming bar 3 would
  // silently confirm bar 1 too.
  s.target = bf::BarRef{0, 2, 0, 3};
  s.confirm(host);
  EXPECT_EQ(host.confirmations.bars.count("ann|abc|0|0|1|0.1.0"), 0u);
  EXPECT_EQ(host.confirmations.bars.count("ann|abc|0|0|3|0.1.0"), 1u);
}

TEST(FixerReview, HeardNotesOfRefusedBarsAreConfirmedOneByOneOrWithTheirBar) {
  RecordingHost host;
  host.reading = refused_pages();
  // The shared pages are const, so the left-out note is added to a copy, which then replaces the
  // host's reading.
  auto pages = std::make_shared<bf::Pages>(*host.reading->pages);
  nt::LeftOutNote heard;
  heard.midi = 67;
  heard.head = {0.12f, 0.23f};
  heard.onset = {1, 4};
  heard.dur = {1, 4};
  (*pages)[0].measures[0].left_out = {heard.head};
  (*pages)[0].measures[0].left_out_notes = {heard};
  host.reading->pages = pages;
  const auto& p = *host.reading->pages;

  // A note's key is its bar's key with the head's position added, written to four decimals.
  EXPECT_EQ(bf::confirmed_note_key(p, "ann", "abc", 0, 0, 0.5f, 0.25f),
            std::optional<std::string>("ann|abc|0|0|1|0.1.0|0.5000|0.2500"));
  bf::Word none;
  EXPECT_TRUE(bf::left_out_notes_heard(p, none, "abc").empty()) << "nothing confirmed: nothing heard";
  // The last argument asks for the left-out notes whether or not they are confirmed, so one patch
  // comes back here where the call above gave none.
  EXPECT_EQ(bf::left_out_patches(p, none, "abc", true).size(), 1u);
  bf::Word bar_confirmed;
  bar_confirmed.bars = {"|abc|0|0|1|0.1.0"};
  const auto from_bar = bf::left_out_notes_heard(p, bar_confirmed, "abc");
  ASSERT_EQ(from_bar.size(), 1u);
  EXPECT_EQ(std::get<sp::InsertNote>(from_bar[0].operation).midi, 67);
  EXPECT_EQ(from_bar[0].bar_number, 1u);
  EXPECT_EQ(bf::confirmed_bars_on(p, bar_confirmed, "abc", 0), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}}));

  // The left-out head picked in bar 1: in doubt, then confirmed by its own key.
  bf::Session s;
  // The reading is taken up before the target and pick are set by hand. A reading first noticed
  // later counts as changed, and that drops the target.
  s.refresh_read(host);
  s.target = bf::BarRef{0, 0, 0, 1};
  s.pick.kind = 0;
  s.pick.is_head = true;
  s.pick.head = {0.1205f, 0.2305f};
  const auto doubt = s.note_doubt(host);
  EXPECT_EQ(doubt.kind, bf::Session::DoubtKind::Doubtful);
  EXPECT_EQ(doubt.midi, 67);
  EXPECT_EQ(s.note_midi(host), std::optional<uint8_t>(67)) << "the selected heard note sounds";
  s.pick.head = {0.12f, 0.23f};
  EXPECT_EQ(s.note_length(host), std::optional<Frac>(Frac{1, 4})) << "the heard note picked on its head has its length";
  s.pick.head = {0.1205f, 0.2305f};
  s.set_note_confirmed(host, true);
  // The pick was 0.0005 away from the head in both directions, yet the key carries the head's own
  // position, 0.1200 and 0.2300. Built from the pick, it would not match when the note is looked
  // up again.
  EXPECT_EQ(host.confirmations.notes, (std::set<std::string>{"|abc|0|0|1|0.1.0|0.1200|0.2300"}));
  EXPECT_EQ(s.note_doubt(host).kind, bf::Session::DoubtKind::Confirmed);
  EXPECT_EQ(bf::left_out_notes_heard(p, host.confirmations, "abc").size(), 1u);
  s.pick.head = {0.3f, 0.2f};
  EXPECT_EQ(s.note_doubt(host).kind, bf::Session::DoubtKind::Nothing) << "not a heard head";
}

TEST(FixerReview, LabelsAndKeys) {
  EXPECT_EQ(bf::same_issue_label(3), "Also the 3 other bars with this issue");
  // "bar" takes its plural from the number of bars and "page" from the number of distinct pages.
  struct Words {
    std::vector<std::pair<std::size_t, std::size_t>> bars;
    const char* sentence;
  };
  // The second number of a pair is a page index from 0, printed one higher. Bars keep the order
  // given, while pages are listed once each in rising order: indexes 2, 0, 2 become pages 1 and 3.
  for (const Words& w : {Words{{{4, 1}, {7, 1}, {9, 0}}, "Also marked correct: bars 4, 7, 9 (pages 1, 2)"},
                         Words{{{12, 1}, {14, 1}}, "Also marked correct: bars 12, 14 (page 2)"},
                         Words{{{9, 0}}, "Also marked correct: bar 9 (page 1)"},
                         Words{{{14, 2}, {3, 0}, {5, 2}}, "Also marked correct: bars 14, 3, 5 (pages 1, 3)"}})
    EXPECT_EQ(bf::confirmed_too_words(w.bars), w.sentence);
  struct Row {
    uint32_t n, d;
    const char* name;
  };
  // A dot multiplies by 3/2, two dots by 7/4 and a triplet by 2/3: 3/16 is 1/8 × 3/2, 7/16 is 1/4
  // × 7/4 and 1/6 is 1/4 × 2/3. A length that fits none of these, such as 5/8, is shown as the
  // plain fraction.
  for (const Row& r : {Row{1, 1, "1"}, Row{1, 4, "1/4"}, Row{3, 16, "1/8 dotted"}, Row{7, 16, "1/4 double dotted"},
                       Row{1, 6, "1/4 triplet"}, Row{1, 128, "1/128"}, Row{5, 8, "5/8"}})
    EXPECT_EQ(bf::length_name(r.n, r.d), r.name);
  EXPECT_EQ(bf::length_label(3, 8), "Length 1/4 dotted");
  const auto pages = *refused_pages().pages;
  // The measure index 2 becomes bar number 3 in the key. An empty user still gives a key, but an
  // empty hash does not, nor does index 4 on a page with four measures.
  EXPECT_EQ(bf::confirmed_key(pages, "", "h", 0, 2), std::optional<std::string>("|h|0|0|3|0.1.0"));
  EXPECT_FALSE(bf::confirmed_key(pages, "", "", 0, 2));
  EXPECT_FALSE(bf::confirmed_key(pages, "", "h", 0, 4));
}

}  // namespace

namespace {

namespace dial = shared::bar_fixer::length_dial;

TEST(LengthDial, SectorsCentreRimAndPlaces) {
  struct Row {
    const char* what;
    float dx, dy;
    std::optional<dial::DialPick> want;
  };
  const float r = 44;
  // Offsets are taken from the centre with heights growing downwards. The six sectors span 60
  // degrees each, the first centred straight above, so 45 degrees falls in sector 1 (30 to 90),
  // and straight right, on the border at 90, goes to sector 2. Both limits belong to the sectors:
  // 44 on the rim, and 0.38 × 44 = 16.72 at the centre.
  const Row rows[] = {
      {"straight above", 0, -30, std::uint8_t(0)},
      {"up and right at 45 degrees", 20, -20, std::uint8_t(1)},
      {"straight right", 30, 0, std::uint8_t(2)},
      {"straight below", 0, 30, std::uint8_t(3)},
      {"down and left", -20, 20, std::uint8_t(4)},
      {"up and left", -20, -20, std::uint8_t(5)},
      {"on the rim", 0, -44, std::uint8_t(0)},
      {"just outside", 0, -44.01f, std::nullopt},
      {"at 0.38 of the radius: a sector", 0, -0.38f * 44, std::uint8_t(0)},
      {"inside it: the centre", 0, -0.37f * 44, dial::Centre{}},
  };
  for (const Row& row : rows) EXPECT_EQ(dial::pick(row.dx, row.dy, r), row.want) << row.what;

  // Sector n stands for 1/2^n of a whole note, so sector 2 is a quarter. The centre switches the
  // dot of the length given before it: sector 3 is an eighth, dotted 1/8 × 3/2 = 3/16, and when
  // already dotted it returns to 1/8. With no earlier length the centre chooses nothing.
  EXPECT_EQ(dial::chosen(std::uint8_t(2), std::nullopt, false), std::optional<Frac>(Frac{1, 4}));
  EXPECT_EQ(dial::chosen(dial::Centre{}, std::uint8_t(3), false), std::optional<Frac>(Frac{3, 16}));
  EXPECT_EQ(dial::chosen(dial::Centre{}, std::uint8_t(3), true), std::optional<Frac>(Frac{1, 8}));
  EXPECT_FALSE(dial::chosen(dial::Centre{}, std::nullopt, false));

  // This is the way back from a length to its sector and dot: 3/64 is 1/32 × 3/2, so sector 5 with
  // a dot. A 64th would need a seventh sector, so neither 1/64 nor its dotted form 3/128 has a
  // place.
  EXPECT_EQ(dial::place_of({3, 64}), (std::optional<std::pair<std::uint8_t, bool>>{{5, true}}));
  EXPECT_EQ(dial::place_of({1, 2}), (std::optional<std::pair<std::uint8_t, bool>>{{1, false}}));
  EXPECT_FALSE(dial::place_of({3, 128}));
  EXPECT_FALSE(dial::place_of({1, 64}));
}

}  // namespace
