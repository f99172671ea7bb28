// The modal router's decisions: the order of the steps, the Add Pages sizes, the crop page, the
// bar-fixer card, the open-file question and the room window's rules and actions.
#include <gtest/gtest.h>

#include <set>

#include "imgui.h"

#include "client/src/modal_router/router.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/tests/toolkit_support.hpp"

namespace client::modal_router {
namespace {

// The steps that draw over these dialogs, in the order the dialogs' pass runs them.
std::vector<Step> steps_to_draw(const OpenDialogs& d) {
  std::vector<Step> out;
  // Steps are tried in ascending index order and each is asked about on its own, so the result
  // follows the numbering of Step. Renumbering its values changes the drawing order that the tests
  // below expect.
  for (std::size_t i = 0; i < kStepCount; ++i)
    if (step_open(static_cast<Step>(i), d)) out.push_back(static_cast<Step>(i));
  return out;
}

TEST(ModalRouter, SeveralOpenDialogsDrawInTheirFixedOrder) {
  OpenDialogs d;
  // The flags are set in a different order from the expected steps: the room window is set first
  // here and still comes out last, so the order cannot come from the caller.
  d.room_window = true;
  d.update = true;
  d.merge_modal_open = true;
  d.pending_os_open = true;
  d.comments_panel = true;
  d.about = true;
  EXPECT_EQ(steps_to_draw(d), (std::vector<Step>{Step::Merge, Step::OpenFileQuestion, Step::UpdateWindow,
                                                 Step::AboutWindow, Step::CommentsPanel, Step::RoomWindow}));
}

// Each dialog, open alone, draws its own step and no other.
TEST(ModalRouter, EachOpenDialogDrawsItsOwnStep) {
  struct Case {
    // A pointer to member lets each row name the one flag it switches on.
    bool OpenDialogs::*flag;
    Step step;
  };
  // Two flags may share a step: a score map job and the score map editor both lead to ScoreMap.
  const Case cases[] = {
      {&OpenDialogs::merge_modal_open, Step::Merge},
      {&OpenDialogs::blank, Step::BlankPage},
      {&OpenDialogs::crop, Step::Crop},
      {&OpenDialogs::score_map_job, Step::ScoreMap},
      {&OpenDialogs::score_map_editor, Step::ScoreMap},
      {&OpenDialogs::pdf_export, Step::PdfExport},
      {&OpenDialogs::musicxml_export, Step::MusicXmlExport},
      {&OpenDialogs::pending_os_open, Step::OpenFileQuestion},
      {&OpenDialogs::student_claim, Step::StudentPassClaim},
      {&OpenDialogs::recap_close_prompt, Step::EndOfLessonQuestion},
      {&OpenDialogs::lesson_recap, Step::LessonRecap},
      {&OpenDialogs::verdict_card, Step::VerdictCard},
      {&OpenDialogs::bar_fixer_tool, Step::BarFixerCard},
      {&OpenDialogs::bar_fixer_menu, Step::BarFixerMenu},
      {&OpenDialogs::owner_erase, Step::OwnerErase},
      {&OpenDialogs::update, Step::UpdateWindow},
      {&OpenDialogs::about, Step::AboutWindow},
      {&OpenDialogs::comments_panel, Step::CommentsPanel},
      {&OpenDialogs::room_window, Step::RoomWindow},
  };
  for (const Case& c : cases) {
    // A fresh value for each row keeps an earlier row's flag from adding a step. Comparing the
    // whole list also fails if a second step opens.
    OpenDialogs d;
    d.*c.flag = true;
    EXPECT_EQ(steps_to_draw(d), std::vector<Step>{c.step}) << static_cast<int>(c.step);
  }
  EXPECT_TRUE(steps_to_draw(OpenDialogs{}).empty());
}

TEST(ModalRouter, FullScreenHidesTheCommentsPanelAndItComesBack) {
  OpenDialogs d;
  d.comments_panel = true;
  d.room_window = true;
  // Full screen holds back the room window as well as the panel. Both flags stay set, so clearing
  // fullscreen alone is enough to bring the two steps back.
  d.fullscreen = true;
  EXPECT_TRUE(steps_to_draw(d).empty());
  d.fullscreen = false;
  EXPECT_EQ(steps_to_draw(d), (std::vector<Step>{Step::CommentsPanel, Step::RoomWindow}));
}

TEST(ModalRouter, BarFixerCardGivesWayToDocumentDialogsButNotToTheUpdateWindow) {
  OpenDialogs d;
  d.bar_fixer_tool = true;
  EXPECT_TRUE(bar_fixer_card_visible(d));
  // The card's own flag stays on throughout; its visibility is worked out anew from the other
  // flags, so it returns once the blank page dialog is gone.
  d.blank = true;
  EXPECT_FALSE(bar_fixer_card_visible(d));
  d.blank = false;
  EXPECT_TRUE(bar_fixer_card_visible(d));
  d.update = true;
  EXPECT_TRUE(bar_fixer_card_visible(d));
  // Each of these flags hides the card by itself. The preferences flag is among them although it
  // has no row in the table of steps above.
  for (bool OpenDialogs::*f :
       {&OpenDialogs::merge_modal_open, &OpenDialogs::crop, &OpenDialogs::score_map_job, &OpenDialogs::score_map_editor,
        &OpenDialogs::pdf_export, &OpenDialogs::musicxml_export, &OpenDialogs::lesson_recap,
        &OpenDialogs::recap_close_prompt, &OpenDialogs::preferences}) {
    OpenDialogs e;
    e.bar_fixer_tool = true;
    e.*f = true;
    EXPECT_FALSE(bar_fixer_card_visible(e));
  }
  // With no flag set nothing is in the card's way, but it still needs its own tool to be active.
  OpenDialogs other_tool;
  EXPECT_FALSE(bar_fixer_card_visible(other_tool));
}

TEST(ModalRouter, CropDialogShowsAtMostTheLastPage) {
  EXPECT_EQ(crop_page(6, 5), 4u);  // page 7 of 5 shows page 5
  EXPECT_EQ(crop_page(2, 5), 2u);
  // With no pages there is no last index to fall back to (count minus one would lie below zero),
  // so the result is 0.
  EXPECT_EQ(crop_page(3, 0), 0u);
}

// Plays the application's part for settle_pending_open: it notes each opened path, counts undo
// clearings and moves to a chosen mode on opening. The ports capture this object by pointer, so it
// must outlive them.
struct OpenRecorder {
  ModeKind mode = ModeKind::Room;
  std::vector<std::string> opened;
  int undo_cleared = 0;
  ModeKind mode_after_open = ModeKind::LocalDocument;
  OpenFilePorts ports() {
    return {[this](const std::filesystem::path& p) {
              // The mode changes during the open, so a mode read afterwards through the second
              // port shows how the open ended.
              opened.push_back(p.string());
              mode = mode_after_open;
            },
            [this] { return mode; }, [this] { ++undo_cleared; }};
  }
};

TEST(ModalRouter, InARoomTwoFilesLeaveOneQuestionNamingTheSecond) {
  OpenRecorder rec;
  std::optional<std::filesystem::path> pending = "/scores/first.pdf";
  // True means the question is still waiting: in a room, without an answer, the path stays pending
  // and nothing is opened.
  EXPECT_TRUE(settle_pending_open(pending, OpenFileAnswer::None, rec.ports()));
  pending = "/scores/second.pdf";  // a later path replaces the earlier one
  EXPECT_TRUE(settle_pending_open(pending, OpenFileAnswer::None, rec.ports()));
  EXPECT_EQ(open_file_display_name(*pending), "second.pdf");
  EXPECT_EQ(open_file_question_text("second.pdf"),
            "Opening \u201csecond.pdf\u201d will leave this collaborative room. Your markings in the room are already "
            "saved with it.");
  // Staying drops the pending path, so the question does not return in the next frame.
  EXPECT_FALSE(settle_pending_open(pending, OpenFileAnswer::StayInRoom, rec.ports()));
  EXPECT_FALSE(pending);
  EXPECT_TRUE(rec.opened.empty());
  EXPECT_EQ(rec.mode, ModeKind::Room);
}

TEST(ModalRouter, LeaveRoomAndOpenOpensWithEmptyUndo) {
  OpenRecorder rec;
  std::optional<std::filesystem::path> pending = "/scores/etude.pdf";
  // The recorder starts in a room and opening moves it to LocalDocument, which is why undo is
  // cleared exactly once.
  EXPECT_FALSE(settle_pending_open(pending, OpenFileAnswer::LeaveAndOpen, rec.ports()));
  EXPECT_EQ(rec.opened, std::vector<std::string>{"/scores/etude.pdf"});
  EXPECT_EQ(rec.undo_cleared, 1);
}

TEST(ModalRouter, APathPendingAfterLeavingTheRoomOpensWithoutAQuestion) {
  struct Case {
    ModeKind mode, after;
    int undo_cleared;
  };
  // Undo is cleared only if a local document is showing after the open. In the third row the mode
  // is still Dashboard afterwards, as when an open does not succeed, so the count stays 0.
  for (const Case& c :
       {Case{ModeKind::Dashboard, ModeKind::LocalDocument, 1},
        Case{ModeKind::LocalDocument, ModeKind::LocalDocument, 1}, Case{ModeKind::Dashboard, ModeKind::Dashboard, 0}}) {
    OpenRecorder rec;
    rec.mode = c.mode;
    rec.mode_after_open = c.after;
    std::optional<std::filesystem::path> pending = "/scores/a.pdf";
    EXPECT_FALSE(settle_pending_open(pending, OpenFileAnswer::None, rec.ports()));
    EXPECT_EQ(rec.opened.size(), 1u);
    EXPECT_EQ(rec.undo_cleared, c.undo_cleared);
  }
}

// The question names the path's last component, a path ending in separators too; only a path with
// no component at all is written out whole.
TEST(ModalRouter, TheQuestionNamesThePathsLastComponent) {
  // The byte ff is not valid UTF-8, so the shown name has the replacement character (ef bf bd) in
  // its place.
  const std::pair<std::string, std::string> cases[] = {
      {"/", "/"},
      {"//", "//"},
      {"/x/bad\xff.pdf", "bad\xef\xbf\xbd.pdf"},
      {"/scores/Etude/", "Etude"},
      {"/scores/Etude//", "Etude"},
      {"Etude.pdf", "Etude.pdf"},
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(open_file_display_name(path), shown) << path;
}

TEST(ModalRouter, RoomWindowClosingRules) {
  const ScreenRect window{100, 100, 300, 400};
  // The button lies wholly outside the window, so the click at (20, 510) counts as outside unless
  // the button is taken into account. The last case makes the same click with no button known, and
  // the window closes.
  const ScreenRect button{10, 500, 40, 530};
  struct Case {
    const char* what;
    RoomCloseInput in;
    bool closes;
  };
  auto at = [](float x, float y) { return std::optional<std::pair<float, float>>({x, y}); };
  // Each input gives, in order: Escape pressed, clicked, pointer position, window, button, report
  // dialog open.
  const Case cases[] = {
      {"escape", {true, false, {}, window, button, false}, true},
      {"escape with a report dialog", {true, false, {}, window, button, true}, false},
      {"click outside", {false, true, at(600, 600), window, button, false}, true},
      {"click outside with a report dialog", {false, true, at(600, 600), window, button, true}, false},
      {"click inside", {false, true, at(200, 200), window, button, false}, false},
      {"click on the edge", {false, true, at(300, 400), window, button, false}, false},
      {"click on the room button", {false, true, at(20, 510), window, button, false}, false},
      {"click without a position", {false, true, {}, window, button, false}, false},
      {"pointer outside, no click", {false, false, at(600, 600), window, button, false}, false},
      {"no button known", {false, true, at(20, 510), window, {}, false}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(room_window_should_close(c.in), c.closes) << c.what;
}

TEST(ModalRouter, RoomWindowStandsBesideItsButtonElseInTheCorner) {
  struct Case {
    const char* what;
    std::optional<ScreenRect> button;
    // A place is a point followed by the pivot, the part of the window that sits on it: 0, 1 is
    // its bottom-left corner and 1, 1 its bottom-right.
    RoomWindowPlace place;
  };
  const Case cases[] = {
      // Bottom-left corner at the button's bottom-right corner, 12 right and 4 down.
      {"button known", ScreenRect{10, 700, 40, 730}, {52, 734, 0, 1}},
      {"button at the top", ScreenRect{900, 0, 934, 34}, {946, 38, 0, 1}},
      // Bottom-right corner 20 points in from the right and 50 up.
      {"no button", std::nullopt, {980, 750, 1, 1}},
  };
  // For the first case 40 + 12 = 52 and 730 + 4 = 734. Only the case without a button uses the
  // 1000 by 800 screen: 1000 - 20 = 980 and 800 - 50 = 750.
  for (const Case& c : cases) EXPECT_EQ(room_window_place(c.button, 1000, 800), c.place) << c.what;
}

}  // namespace
}  // namespace client::modal_router
