// The router's own decisions over the answers of the export, verdict, bar-fixer and erase dialogs.
#include <gtest/gtest.h>

#include "client/src/modal_router/results.hpp"
#include "client/src/modal_router/verdict_card.hpp"

namespace client::modal_router {
namespace {

// The two flags are headless, then an earlier export still waiting. Go needs both to be false.
TEST(ModalRouterResults, QrExportWaitsForTheOneBefore) {
  EXPECT_EQ(qr_export_gate(false, true), QrExportGate::StillWaiting);
  EXPECT_EQ(qr_export_gate(false, false), QrExportGate::Go);
  EXPECT_EQ(qr_export_gate(true, false), QrExportGate::Headless);
}

TEST(ModalRouterResults, PdfExportAnswers) {
  using ui::export_dialog::PdfExportChoice;
  struct Case {
    const char* what;
    PdfExportChoice choice;
    bool tape_choice;
    std::size_t tapes;
    bool headless, waiting;
    PdfExportDecision want;
  };
  // The tape flag needs both the choice and at least one tape, so a true choice with 0 tapes comes
  // back false. Cancel with two tapes still reports true, since only the next step says whether
  // anything is exported. In the last row both headless and waiting are true: headless wins, so no
  // toast is asked for.
  const Case cases[] = {
      {"cancel", PdfExportChoice::Cancel, true, 2, false, false, {true, PdfExportNext::Nothing}},
      {"plain with tape", PdfExportChoice::Export, true, 2, false, false, {true, PdfExportNext::PlainExport}},
      {"tape choice without tape", PdfExportChoice::Export, true, 0, false, false, {false, PdfExportNext::PlainExport}},
      {"qr", PdfExportChoice::ExportWithAudioQr, false, 1, false, false, {false, PdfExportNext::QrExport}},
      {"qr while one waits",
       PdfExportChoice::ExportWithAudioQr,
       false,
       0,
       false,
       true,
       {false, PdfExportNext::StillPreparingToast}},
      {"qr headless", PdfExportChoice::ExportWithAudioQr, false, 0, true, true, {false, PdfExportNext::Nothing}},
  };
  for (const Case& c : cases) {
    const PdfExportDecision d = decide_pdf_export(c.choice, c.tape_choice, c.tapes, c.headless, c.waiting);
    EXPECT_EQ(d.include_masking_tape, c.want.include_masking_tape) << c.what;
    EXPECT_EQ(d.next, c.want.next) << c.what;
  }
}

TEST(ModalRouterResults, VerdictNoteKeepsFiveHundredCharacters) {
  EXPECT_EQ(clip_verdict_note(std::string(600, 'a')), std::string(500, 'a'));
  EXPECT_EQ(clip_verdict_note("short"), "short");
  std::string accents;
  for (int i = 0; i < 600; ++i) accents += "\xc3\xa9";  // é, two bytes each
  // The limit counts characters, not bytes. The 600 accents take 1200 bytes and the first 500 take
  // 1000, so a cut at 500 bytes would fail here by keeping only 250 of them.
  const std::string kept = clip_verdict_note(accents);
  EXPECT_EQ(kept.size(), 1000u);
  EXPECT_EQ(kept, accents.substr(0, 1000));
}

TEST(ModalRouterResults, FailureNamesByCode) {
  const char* names[] = {"unknown_glyph", "grace_or_cue",  "harmonic", "no_clef",       "stray_accidental",
                         "unread_note",   "tuplet",        "ottava",   "does_not_fill", "ambiguous",
                         "empty",         "tab_disagrees", "unpitched"};
  // A code is its position in the list, so a name added or moved shifts the codes after it, and
  // this bound has to follow the list's length. Codes on either side of 0 to 12 give an empty
  // name.
  for (int code = 0; code <= 12; ++code) EXPECT_EQ(reading_failure_name(code), names[code]) << code;
  EXPECT_TRUE(reading_failure_name(13).empty());
  EXPECT_TRUE(reading_failure_name(-1).empty());
}

TEST(ModalRouterResults, TheCardSettlesOverTwoEqualFrames) {
  CardPlacement p{true, {}};
  const ScreenRect a{10, 20, 110, 60}, b{12, 20, 112, 60};
  // The second argument says that a scroll is pending. The rectangle seen meanwhile is not
  // remembered: the same one in the next call counts as the first of a pair, and the request stays
  // open.
  EXPECT_FALSE(place_card(p, true, a));  // a scroll is pending
  EXPECT_TRUE(p.requested);
  ASSERT_TRUE(place_card(p, false, a));
  EXPECT_TRUE(p.requested);
  ASSERT_TRUE(place_card(p, false, b));  // still moving
  EXPECT_TRUE(p.requested);
  // The second b in a row equals the one before, which ends the request and clears the remembered
  // rectangle. The position is still returned this once.
  auto last = place_card(p, false, b);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->x0, 12);
  EXPECT_FALSE(p.requested);
  EXPECT_FALSE(p.previous);
  EXPECT_FALSE(place_card(p, false, b));  // settled: the card stays where it was
}

TEST(ModalRouterResults, EraseQuestionMutedPerRoom) {
  std::vector<std::string> muted;
  // The result tells whether the list changed. A local document adds nothing, a room already
  // listed is not added twice, and a false last argument leaves the list alone.
  EXPECT_FALSE(mute_erase_question(muted, ModeKind::LocalDocument, "", true));
  EXPECT_TRUE(muted.empty());
  EXPECT_TRUE(mute_erase_question(muted, ModeKind::Room, "r1", true));
  EXPECT_FALSE(mute_erase_question(muted, ModeKind::Room, "r1", true));
  EXPECT_FALSE(mute_erase_question(muted, ModeKind::Room, "r2", false));
  EXPECT_EQ(muted, std::vector<std::string>{"r1"});
  EXPECT_TRUE(erase_question_muted(muted, ModeKind::Room, "r1"));
  EXPECT_FALSE(erase_question_muted(muted, ModeKind::Room, "r2"));
}

TEST(ModalRouterResults, TheVerdictCardStandsBesideItsPointAndKeepsWhatItsBodyAnswers) {
  struct Place {
    float x, y, screen_h;
    CardAnchor want;
  } places[] = {
      {400, 500, 600, {388, 472, 1}},  // lower half: above the point
      {400, 100, 600, {388, 108, 0}},  // upper half: below it
      {10, 300, 600, {-2, 308, 0}},    // the middle counts as the upper half
  };
  for (const auto& p : places) {
    const CardAnchor a = verdict_card_anchor(p.x, p.y, p.screen_h);
    EXPECT_EQ(a.x, p.want.x);
    EXPECT_EQ(a.y, p.want.y);
    EXPECT_EQ(a.pivot_y, p.want.pivot_y);
  }

  VerdictCard card;
  card.picture = true;
  // The picture choice is saved only when it differs from the setting.
  auto e = apply_verdict_answer(card, {false, false, false, std::nullopt, ""}, true);
  // The answer's third flag is the picture choice and the last argument the setting: false against
  // true is a change to save, true against true is none.
  EXPECT_EQ(e.save_picture, std::optional<bool>(false));
  e = apply_verdict_answer(card, {false, false, true, std::nullopt, ""}, true);
  EXPECT_FALSE(e.save_picture);
  // Closing stores nothing of the answer.
  e = apply_verdict_answer(card, {true, true, true, std::uint8_t{1}, "gone"}, true);
  // Both the close and send flags were set in this answer, and close wins: nothing is sent, and
  // neither the issue nor the note reaches the card.
  EXPECT_TRUE(e.close);
  EXPECT_FALSE(e.send);
  EXPECT_TRUE(card.issues.empty());
  EXPECT_EQ(card.note, "");
}

}  // namespace
}  // namespace client::modal_router
