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
#include "shared/src/bar_fixer/session.hpp"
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
  std::vector<std::pair<std::vector<std::string>, std::vector<sp::ScorePatch>>> writes;
  std::vector<bool> steps_asked;
  bool document_has_steps = false;
  int next = 0;
  bf::Word confirmations;
  std::vector<bool> picks;

  std::optional<bf::ScorePages> score() override { return reading; }
  std::shared_ptr<const std::vector<uint8_t>> pdf() override { return bytes; }
  std::vector<sp::ScorePatch> patches() override { return stored; }
  void write(const std::vector<std::string>& ids, const std::vector<sp::ScorePatch>& patches) override {
    writes.emplace_back(ids, patches);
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
    for (const auto& k : keys) insert ? (void)set.insert(k) : (void)set.erase(k);
  }
  void picked(bool new_bar) override { picks.push_back(new_bar); }
};

std::filesystem::path session_scratch() {
  auto dir = std::filesystem::temp_directory_path() / ("tessaline-fixer-session-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

std::vector<uint8_t> engrave_for_session(const std::string& name, const std::string& music) {
  const auto dir = session_scratch();
  std::ofstream(dir / (name + ".ly")) << "\\version \"2.24.0\"\n\\header { tagline = ##f }\n\\score { " << music
                                      << " \\layout { } }\n";
  auto r = test_support::run_tool({"lilypond", "-s", "-o", (dir / name).string(), (dir / (name + ".ly")).string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream f(dir / (name + ".pdf"), std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// C E G C | D F A D | E1, engraved once for every test of this file.
struct Engraved {
  std::vector<uint8_t> pdf;
  bf::ScorePages pages;
};
const Engraved& engraved_score() {
  static const Engraved e = [] {
    Engraved out;
    out.pdf = engrave_for_session("melody", "{ \\clef treble \\time 4/4 c'4 e'4 g'4 c''4 | d'4 f'4 a'4 d''4 | e'1 }");
    out.pages = bf::ScorePages::read_with(out.pdf, {}, {});
    return out;
  }();
  return e;
}

RecordingHost host_over(const Engraved& e) {
  RecordingHost h;
  h.reading = e.pages;
  h.bytes = std::make_shared<const std::vector<uint8_t>>(e.pdf);
  return h;
}

// The measure of the first staff holding bar `number`, and its heads.
const nt::MeasureMusic& bar_music(const bf::ScorePages& s, std::size_t number) {
  const auto bars = score_reader::patch_engine::BarIndex::of(*s.pages);
  const auto at = bars.locate(number).at(0);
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
  EXPECT_TRUE(s.history.back.empty());

  // The fixes as the reading takes them: E sharp sounds F, the G moved up a step sounds A.
  const auto fixed = eng::fixed_reading(*e.pages.pages, host.stored);
  const auto bars = score_reader::patch_engine::BarIndex::of(fixed);
  const auto at = bars.locate(1).at(0);
  const auto* music = nt::reading_of(fixed[at.page].measures[at.measure].music);
  ASSERT_TRUE(music);
  std::vector<uint8_t> midis;
  for (const auto& n : music->notes) midis.push_back(n.midi);
  EXPECT_EQ(midis, (std::vector<uint8_t>{60, 65, 69, 72}));
  // And as the bar plays, with the bar after it in context.
  s.context_after = true;
  const auto played = s.passage(host);
  ASSERT_TRUE(played);
  std::vector<uint8_t> heard;
  for (const auto& n : played->notes) heard.push_back(n.midi);
  EXPECT_EQ(heard, (std::vector<uint8_t>{60, 65, 69, 72, 62, 65, 69, 74}));
  const auto frames = played->dial_frames(120, shared::note_name::NoteNameFormat::Scientific);
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_EQ(frames[1].names, "F4");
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
  EXPECT_FLOAT_EQ(s.pick.head[1], c4.second);
  s.move_to(host, 0, c4.first, c4.second);
  ASSERT_TRUE(s.in_hand);
  EXPECT_TRUE(s.back_to_print);
  ASSERT_TRUE(s.apply(host));
  ASSERT_EQ(host.writes.size(), 2u);
  EXPECT_EQ(host.writes[1].first, std::vector<std::string>{move_id});
  EXPECT_TRUE(host.writes[1].second.empty());
  EXPECT_TRUE(host.stored.empty());

  // A note with no stored move moved back to 0 steps leaves nothing in hand.
  s.move_to(host, 0, c4.first, c4.second);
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
  const float x = head.first + 0.6f * (m.x1 - head.first);
  s.add_at(host, *s.target, x, head.second);
  ASSERT_EQ(s.drafts.size(), 1u);
  ASSERT_TRUE(s.in_hand);
  const auto& added = std::get<sp::InsertNote>(s.in_hand->operation);
  EXPECT_EQ(added.midi, 64);
  EXPECT_EQ(added.dur, (sp::Fraction{1, 4}));
  ASSERT_TRUE(s.sound_request);
  EXPECT_EQ(s.sound_request->midi, 64);
  s.choose(host, eng::fix::Accidental{sp::Flat{}});
  EXPECT_EQ(std::get<sp::InsertNote>(s.in_hand->operation).midi, 63);
  ASSERT_EQ(s.in_hand_others.size(), 1u);
  EXPECT_EQ(s.in_hand_others[0].patch_id, s.in_hand->patch_id + "+sign");
  s.pick_length(4, true);
  EXPECT_TRUE(s.drafts.back().rest);
  EXPECT_FALSE(s.drafts.back().accidental) << "a note turned into a rest loses its sign";
  s.pick_length(4, false);
  s.choose(host, eng::fix::Accidental{sp::Flat{}});
  ASSERT_TRUE(s.apply(host));
  ASSERT_EQ(host.stored.size(), 2u);
  const std::string id = host.stored[0].patch_id;

  // Taken up again and applied: the stored note and its sign are replaced.
  s.picked_length.reset();
  const auto& b = host.stored[0].bounding_box;
  ASSERT_TRUE(s.take_up_note(host, 0, b.x + b.width / 2, b.y + b.height / 2));
  ASSERT_EQ(s.drafts.size(), 1u);
  EXPECT_EQ(s.drafts[0].replaces, std::optional<std::string>(id));
  EXPECT_EQ(s.drafts[0].accidental, std::optional<int8_t>(-1));
  s.step(host, 1);
  ASSERT_TRUE(s.apply(host));
  EXPECT_EQ(host.writes.back().first, (std::vector<std::string>{id, id + "+sign"}));
  ASSERT_FALSE(host.stored.empty());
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
  s.pick_slur();
  EXPECT_EQ(s.message, std::optional<std::string>(bf::kApplyFirst));
  EXPECT_TRUE(std::holds_alternative<bf::slur_step::Off>(s.slur));
  // With the sharp written, the tool arms and clears the picked length.
  ASSERT_TRUE(s.apply(host));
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
  auto heard = e.pages.music_with_fixes(0, {m.x0, staff.top - 0.05f, m.x1, staff.bottom + 0.05f}, 1, 0, {}, {}, slurs);
  ASSERT_TRUE(std::holds_alternative<shared::hidden_bars::VoicedMusic>(heard));
  const auto& notes = std::get<shared::hidden_bars::VoicedMusic>(heard).notes;
  ASSERT_GE(notes.size(), 2u);
  EXPECT_TRUE(notes[0].slur_out);
  EXPECT_TRUE(notes[1].slur_in);
  EXPECT_FALSE(notes[1].slur_out);
}

TEST(FixerSession, AWalkWithNothingToWalkFallsThroughToTheDocument) {
  RecordingHost host;
  bf::Session s;
  s.history_on = true;
  s.walk_history(host, true);
  EXPECT_EQ(host.steps_asked, (std::vector<bool>{true}));
  EXPECT_TRUE(s.history.forward.empty());
  host.document_has_steps = true;
  s.walk_history(host, true);
  EXPECT_EQ(s.history.forward.size(), 1u);
  EXPECT_TRUE(s.history.forward[0].document);
  s.walk_history(host, false);
  EXPECT_EQ(host.steps_asked, (std::vector<bool>{true, true, false}));
}

sp::ScorePatch plain_patch(std::string id) {
  sp::ScorePatch p;
  p.patch_id = std::move(id);
  p.operation = sp::ReplaceNotehead{};
  p.bounding_box = {0.1f, 0.2f, 0.01f, 0.01f};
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
  EXPECT_EQ(host.confirmations.bars, (std::set<std::string>{"ann|abc|0|0|1|0.1.0", "ann|abc|0|0|3|0.1.0"}));
  EXPECT_EQ(s.confirm_state(host), bf::ConfirmState::Confirmed);
  EXPECT_EQ(s.confirmed_too_said(), std::optional<std::string>("Also marked correct: bar 3 (page 1)"));

  // Bar 4 is the only problem left; it is silent, and stepping either way finds it again.
  EXPECT_EQ(s.step_problem(host, true)->number, 4u);
  EXPECT_EQ(s.confirm_state(host), bf::ConfirmState::Silent);
  EXPECT_EQ(s.step_problem(host, true)->number, 4u);
  EXPECT_EQ(s.step_problem(host, false)->number, 4u);

  // Withdrawing bar 1 withdraws bar 3 with it; a bar confirmed on its own stays.
  s.target_bar_on(host, 0, 0, 3);
  host.confirmations.bars.insert("ann|abc|0|0|9|0.1.0");
  s.target = bf::BarRef{0, 0, 0, 1};
  s.unconfirm(host);
  EXPECT_EQ(host.confirmations.bars, (std::set<std::string>{"ann|abc|0|0|9|0.1.0"}));
  EXPECT_FALSE(s.confirmed_too_said());

  // The choice made on bar 1, then confirming bar 3, confirms bar 3 alone.
  s.set_also_same_issue(true);
  s.target = bf::BarRef{0, 2, 0, 3};
  s.confirm(host);
  EXPECT_EQ(host.confirmations.bars.count("ann|abc|0|0|1|0.1.0"), 0u);
  EXPECT_EQ(host.confirmations.bars.count("ann|abc|0|0|3|0.1.0"), 1u);
}

TEST(FixerReview, LabelsAndKeys) {
  EXPECT_EQ(bf::same_issue_label(3), "Also the 3 other bars with this issue");
  EXPECT_EQ(bf::confirmed_too_words({{4, 1}, {7, 1}, {9, 0}}), "Also marked correct: bars 4, 7, 9 (pages 1, 2)");
  struct Row {
    uint32_t n, d;
    const char* name;
  };
  for (const Row& r : {Row{1, 1, "1"}, Row{1, 4, "1/4"}, Row{3, 16, "1/8 dotted"}, Row{7, 16, "1/4 double dotted"},
                       Row{1, 6, "1/4 triplet"}, Row{1, 128, "1/128"}, Row{5, 8, "5/8"}})
    EXPECT_EQ(bf::length_name(r.n, r.d), r.name);
  EXPECT_EQ(bf::length_label(3, 8), "Length 1/4 dotted");
  const auto pages = *refused_pages().pages;
  EXPECT_EQ(bf::confirmed_key(pages, "", "h", 0, 2), std::optional<std::string>("|h|0|0|3|0.1.0"));
  EXPECT_FALSE(bf::confirmed_key(pages, "", "", 0, 2));
  EXPECT_FALSE(bf::confirmed_key(pages, "", "h", 0, 4));
}

}  // namespace
