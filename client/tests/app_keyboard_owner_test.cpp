// Who has the keyboard, through the running application: every window the program registers,
// opened, gives the keyboard to itself when it is modal and leaves it to the board when it is not;
// and each family of keys (the tool letters, Delete, the arrow scroll, the page keys and the pedal,
// the chords) acts only where its owner says, whatever window is open.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <set>
#include <string>

#include "client/src/adding_pages/pages.hpp"
#include "client/src/account/account.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/favorites.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "client/src/document_actions/musicxml_export.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/documents/documents.hpp"
#include "client/src/history/history.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "client/src/preferences_window/preferences_window.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/ui/rails.hpp"
#include "client/src/ui/export_dialog.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/menu_state.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/tools/magic_pen.hpp"
#include "client/tests/app_magic_pen_support.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/frame_ticks_support.hpp"
#include "client/tests/held_dialog_launcher.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "shared/src/pedal/pedal_config.hpp"
#include "tests/support/eventually.hpp"

namespace client::app::documents_test {
namespace {

using client::frame::Modality;
using frame_testing::drawn_page_rect;

bool frames_until_owner(sh::Harness& h, PdfViewerApp& app, const std::function<bool()>& done) {
  return done() || test_support::eventually([&] {
    h.run_frame(app);
    return done();
  });
}

struct OwnedWindow {
  const char* name;
  Modality modality;
  // Opens the window as the program leaves it open.
  void (*open)(PdfViewerApp&);
  // Whether the window can stay open over frames in this test's local score (some are answered
  // by the frame that finds them, or need a room or a worker behind them).
  bool over_frames;
  // Whether, open, it blocks the frame: the dialogs that work on the document or the lesson, the
  // preferences, and the system's file dialog, which holds the whole application while it is up.
  client::frame::Blocks blocks = client::frame::Blocks::Nothing;
};

constexpr client::frame::Blocks kBlocks = client::frame::Blocks::Frame;

void open_preferences_window(PdfViewerApp& a) { preferences_window::open(a.chrome->preferences, preferences::deps(a)); }
// The account's settings window, which a signed-in user opens from the start page.
void open_account_settings(PdfViewerApp& a) {
  api::Identity id;
  id.token = "tok-ada";
  id.email = "ada@example.org";
  id.username = "ada";
  a.account->auth->state = auth::state::SignedIn{id};
  a.account->settings->open = true;
}

// Every window the program registers. A window registered and missing here fails the first test,
// so that a new dialog is put through the key families below when it joins.
const OwnedWindow kOwnedWindows[] = {
    {"Crop and rotate", Modality::Modal, [](PdfViewerApp& a) { defer_call(a, commands::Command::OpenCrop); }, true, kBlocks},
    {"Export PDF", Modality::Modal, [](PdfViewerApp& a) { a.modals->export_dialog.emplace(); }, true, kBlocks},
    {"Export score", Modality::Modal, [](PdfViewerApp& a) { a.modals->musicxml_dialog->emplace(); }, true, kBlocks},
    {"Update", Modality::Modal, [](PdfViewerApp& a) { a.modals->windows.show_update_window = true; }, true},
    {"About", Modality::Modal, [](PdfViewerApp& a) { a.modals->windows.show_about_window = true; }, true},
    {"Add Pages", Modality::Modal, [](PdfViewerApp& a) { a.adding_pages->merge.emplace(); }, true, kBlocks},
    {"Insert blank page", Modality::Modal, [](PdfViewerApp& a) { defer_call(a, commands::Command::InsertBlankPage); },
     true, kBlocks},
    {"Part map", Modality::Modal, [](PdfViewerApp& a) { a.ticks->score_map.editor.emplace(); }, true, kBlocks},
    {"Score map job", Modality::Modal, [](PdfViewerApp& a) { a.ticks->score_map.job.emplace(); }, false, kBlocks},
    {"End of lesson", Modality::Modal, [](PdfViewerApp& a) { a.rooms->students->recap_prompt = true; }, true, kBlocks},
    {"Lesson recap", Modality::Modal, [](PdfViewerApp& a) { a.rooms->students->recap.emplace(); }, true, kBlocks},
    {"Student pass claim", Modality::Modal, [](PdfViewerApp& a) { a.rooms->students->claim.emplace(); }, true},
    {"Report", Modality::Modal, [](PdfViewerApp& a) { a.rooms->moderation->state.report.emplace(); }, true},
    {"Block", Modality::Modal, [](PdfViewerApp& a) { a.rooms->moderation->state.block_prompt = "ann"; }, true},
    {"Erase others' marks", Modality::Modal, [](PdfViewerApp& a) { a.board->tools->owner_erase.owner_erase_prompt = true; }, true},
    {"Preferences", Modality::Modal, open_preferences_window, true, kBlocks},
    {"File dialog", Modality::Modal, nullptr, false, kBlocks},  // through Ctrl+O, in its own test below
    {"Open Score?", Modality::Modal, [](PdfViewerApp& a) { a.os_open->pending_os_open = "/nowhere/next.pdf"; },
     false},
    {"Unsaved marks", Modality::Modal, [](PdfViewerApp& a) { a.documents->unsaved.emplace(); }, false},
    {"Recovered marks", Modality::Modal,
     [](PdfViewerApp& a) {
       a.documents->recovered = ::client::documents::DocumentsState::RecoveredMarks{
           "/nowhere/kept.pdf", std::make_shared<const sidecar::SidecarState>()};
     },
     false},
    {"Audio recording", Modality::Modal, nullptr, false},  // needs a sound device behind it
    {"Sign in", Modality::Modal, [](PdfViewerApp& a) { a.account->sign_in_open = true; }, true},
    {"Account settings", Modality::Modal, open_account_settings, false},  // on the start page only
    {"Delete account", Modality::Modal,
     [](PdfViewerApp& a) {
       open_account_settings(a);
       a.account->settings->state.confirm_open = true;
     },
     false},
    {"Create a room", Modality::Modal, [](PdfViewerApp& a) { a.library->runtime.create_room_prompt = true; }, true},
    {"Delete room", Modality::Modal,
     [](PdfViewerApp& a) { a.start->pending_delete = std::make_pair(std::string("ROOMA00001"), std::string("Quartet")); },
     true},
    {"Export library", Modality::Modal, [](PdfViewerApp& a) { a.library->runtime.export_prompt.emplace(); }, true},
    // An archive that cannot be read closes its dialog in the frame that finds it.
    {"Import library", Modality::Modal, [](PdfViewerApp& a) { a.library->runtime.tspak_import.emplace(); }, false},
    {"Comments panel", Modality::Modeless, [](PdfViewerApp& a) { a.modals->comments_panel_open = true; }, true},
    {"Verdict card", Modality::Modeless, [](PdfViewerApp& a) { a.modals->verdicts.verdict_card.emplace(); }, true},
    {"Bar fixer menu", Modality::Modeless, nullptr, false},
    {"Search bar", Modality::Modeless, [](PdfViewerApp& a) { a.modals->windows.search.search_open = true; }, true},
    {"Room", Modality::Modeless, nullptr, false},
};

const OwnedWindow* window_named(std::string_view name) {
  for (const OwnedWindow& w : kOwnedWindows)
    if (name == w.name) return &w;
  return nullptr;
}

// Each window the program registers is in the table with the modality it registered, and opened
// it gives the keyboard to itself exactly when it is modal; closed again, the board has it back.
TEST_F(AppDocumentsTest, EveryWindowTheProgramOpensSaysWhetherItTakesTheKeyboard) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  std::set<std::string> registered;
  for (const client::frame::Registry::Window& w : app->frame_slots.windows()) {
    SCOPED_TRACE(w.name);
    registered.insert(w.name);
    const OwnedWindow* row = window_named(w.name);
    ASSERT_NE(row, nullptr) << "a window the table does not know";
    EXPECT_EQ(w.modality, row->modality);
    EXPECT_EQ(w.blocks, row->blocks);
    EXPECT_FALSE(w.open()) << "closed at start";
  }
  for (const OwnedWindow& row : kOwnedWindows) EXPECT_TRUE(registered.count(row.name)) << row.name << " is not registered";
  EXPECT_TRUE(app->keyboard_owner(nullptr).board());
  // The windows opened straight on their state, one at a time, without a frame between.
  for (const OwnedWindow& row : kOwnedWindows) {
    // The two opened through their commands open in the frame that carries those out.
    if (!row.open || row.name == std::string_view("Crop and rotate") || row.name == std::string_view("Insert blank page"))
      continue;
    SCOPED_TRACE(row.name);
    PdfViewerApp* fresh = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *fresh));
    row.open(*fresh);
    const std::vector<std::string> open = fresh->frame_slots.modal_windows_open();
    EXPECT_EQ(fresh->keyboard_owner(nullptr).modal_window, row.modality == Modality::Modal);
    EXPECT_EQ(fresh->keyboard_owner(nullptr).blocked, row.blocks == kBlocks);
    if (row.modality == Modality::Modal) {
      // The account's last question opens over its settings window.
      if (row.name == std::string_view("Delete account")) {
        EXPECT_EQ(open, (std::vector<std::string>{"Account settings", row.name}));
      } else {
        EXPECT_EQ(open, std::vector<std::string>{row.name});
      }
      EXPECT_EQ(fresh->keyboard_owner(nullptr).top_window, row.name);
    }
  }
}

// What the keys did, read after each family was pressed in turn.
struct Acted {
  bool deleted = false;     // Delete took the selected mark
  bool tool = false;        // P picked the pen
  bool scrolled = false;    // the down arrow scrolled the board
  bool turned = false;      // Page Down turned the page
  bool spaced = false;      // Space, the pedal's, turned the next
  bool arrowed = false;     // the left arrow, the pedal's too, turned back one
  bool crop_asked = false;  // Ctrl+Shift+M opened the crop dialog
  bool comments = false;    // the same Ctrl+Shift+M toggled the comments panel
  friend bool operator==(const Acted&, const Acted&) = default;
};

std::ostream& operator<<(std::ostream& o, const Acted& a) {
  return o << "{deleted " << a.deleted << ", tool " << a.tool << ", scrolled " << a.scrolled << ", turned "
           << a.turned << ", space " << a.spaced << ", left " << a.arrowed << ", crop " << a.crop_asked
           << ", comments " << a.comments << "}";
}

Acted press_each_family(sh::Harness& h, PdfViewerApp& app) {
  Acted a;
  const bool crop_before = app.modals->crop_modal.has_value();
  const bool comments_before = app.modals->comments_panel_open;
  h.tap_key(sh::Key::Delete);
  h.run_frames_until_idle(app, 3);
  a.deleted = stroke_ids(app).empty();
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(app, 3);
  a.tool = app.chrome->current_tool == tools::ToolType::Pen;
  const float top = drawn_page_rect(app, 0).min.y;
  h.tap_key(sh::Key::ArrowDown);
  h.run_frames_until_idle(app, 3);
  a.scrolled = drawn_page_rect(app, 0).min.y < top - 1;
  const std::size_t page = current_page(app);
  h.tap_key(sh::Key::PageDown);
  h.run_frames_until_idle(app, 6);
  a.turned = current_page(app) == page + 1;
  sh::Modifiers ctrl_shift = ctrl();
  ctrl_shift.shift = true;
  h.tap_key(sh::Key::M, ctrl_shift);
  h.run_frames_until_idle(app, 3);
  a.crop_asked = !crop_before && app.modals->crop_modal.has_value();
  a.comments = app.modals->comments_panel_open != comments_before;
  // The crop dialog the chord opened blocks the frame: closed, the pedal's keys below meet the
  // board as it was.
  if (a.crop_asked) {
    app.modals->crop_modal.reset();
    h.run_frames_until_idle(app, 3);
  }
  // The pedal's left arrow and Space, past its debounce so that each may turn a page of its own.
  // Under a window that blocks the frame they are the window's (the arrow moves the focus between
  // its controls, Space presses the one focused), never the board's: Space comes last, as it may
  // close the window.
  for (auto [key, turned, step] : {std::tuple{sh::Key::ArrowLeft, &a.arrowed, -1}, std::tuple{sh::Key::Space, &a.spaced, 1}}) {
    h.advance(std::chrono::seconds(1));
    const std::size_t before = current_page(app);
    h.tap_key(key);
    h.run_frames_until_idle(app, 6);
    *turned = current_page(app) == before + static_cast<std::size_t>(step);
  }
  return a;
}

// Every window that stays open over frames × every family of keys: behind a window that blocks
// the frame no key of the board acts (P picks no pen, Delete leaves the selected mark, the arrows
// and Page Down do not move the board, Ctrl+Shift+M opens no crop and, not taken, toggles the
// comments panel as Ctrl+M does); beside any other window, and with nothing open, each acts.
TEST_F(AppDocumentsTest, EachKeyActsOnlyWhereItsOwnerIsWhateverWindowIsOpen) {
  sh::Harness& h = shared_harness();
  const Acted all{true, true, true, true, true, true, true, false};
  const Acted blocked{.comments = true};
  const Acted chords_only{.crop_asked = true};
  struct Case {
    const char* name;
    void (*open)(PdfViewerApp&);
    Acted expected;
  };
  std::vector<Case> cases{{"nothing open", nullptr, all}};
  for (const OwnedWindow& w : kOwnedWindows)
    if (w.over_frames) {
      // The search bar's field takes the keyboard's focus when it opens: a text field has the
      // keys then, and only the chords reach past it.
      const bool text_field = w.name == std::string_view("Search bar");
      cases.push_back({w.name, w.open, w.blocks == kBlocks ? blocked : text_field ? chords_only : all});
    }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    put_one_stroke(*app, 0);
    app->board->tools->selection = tools::SelectedItem{tools::selected::Stroke{"s"}};
    if (c.open) c.open(*app);
    // Frames enough for a field that asks for the keyboard's focus to have it.
    for (int i = 0; i < 4; ++i) h.run_frame(*app);
    if (c.open) {
      const auto open = app->frame_slots.modal_windows_open();
      const bool modal = window_named(c.name)->modality == Modality::Modal;
      EXPECT_EQ(!open.empty(), modal) << "the window is open over the frames";
      if (modal && !open.empty()) {
        EXPECT_EQ(open.back(), c.name) << "and on top";
      }
      EXPECT_EQ(app->keyboard_owner(nullptr).modal_window, modal);
      EXPECT_EQ(app->keyboard_owner(nullptr).blocked, window_named(c.name)->blocks == kBlocks);
    }
    EXPECT_EQ(press_each_family(h, *app), c.expected);
  }
}

// Presses `key` again and again until the control `id` holds the toolkit's focus, at most `most`
// times.
bool press_until_focused(sh::Harness& h, PdfViewerApp& app, sh::Key key, ImGuiID id, int most) {
  for (int i = 0; i < most; ++i) {
    h.tap_key(key);
    h.run_frames_until_idle(app, 3);
    if (GImGui->NavId == id) return true;
  }
  return false;
}

// In a window that blocks the frame the toolkit's keyboard navigation is on: the down arrow brings
// the focus to a checkbox and Space ticks it, and unticks it again. Closed, the board has the keys
// back and the navigation is off, so that Space turns the page and presses nothing.
TEST_F(AppDocumentsTest, TheArrowsAndSpaceTickACheckboxOfAWindowThatBlocksTheFrame) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const auto navigation = [] { return (ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) != 0; };
  EXPECT_FALSE(navigation()) << "with nothing open";
  app->modals->export_dialog = ui::export_dialog::PdfExportDialogState{.audio_count = 1, .tape_count = 2};
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(app->keyboard_owner(nullptr).blocked);
  h.run_frame(*app);
  EXPECT_TRUE(navigation()) << "under the export dialog";
  const ImGuiID box = frame_testing::label_id("export_dialog", "Include masking tape");
  ASSERT_TRUE(press_until_focused(h, *app, sh::Key::ArrowDown, box, 12)) << "the arrow reaches the checkbox";
  ASSERT_TRUE(app->modals->export_dialog);
  EXPECT_FALSE(app->modals->export_dialog->include_tape);
  const std::size_t page = current_page(*app);
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->modals->export_dialog) << "Space pressed the checkbox, nothing else";
  EXPECT_TRUE(app->modals->export_dialog->include_tape);
  h.advance(std::chrono::seconds(1));
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(app->modals->export_dialog);
  EXPECT_FALSE(app->modals->export_dialog->include_tape);
  EXPECT_EQ(current_page(*app), page) << "the board read neither Space";
  app->modals->export_dialog.reset();
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(navigation()) << "closed again";
  h.advance(std::chrono::seconds(1));
  h.tap_key(sh::Key::Space);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(current_page(*app), page + 1) << "Space is the pedal's again";
}

// Ctrl+R takes up the tool in hand before the last change of tool, and pressed again gives the
// other back. With no tool before it, with Shift held (the room's Ctrl+Shift+R), or behind a
// dialog that blocks the frame it changes nothing.
TEST_F(AppDocumentsTest, CtrlRGoesBackToTheToolUsedBefore) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const auto press = [&](sh::Key k, sh::Modifiers m) {
    h.tap_key(k, m);
    h.run_frames_until_idle(*app, 3);
    return app->chrome->current_tool;
  };
  EXPECT_EQ(press(sh::Key::R, ctrl()), tools::ToolType::None) << "no tool in hand before";
  ASSERT_EQ(press(sh::Key::P, {}), tools::ToolType::Pen);
  ASSERT_EQ(press(sh::Key::E, {}), tools::ToolType::Eraser);
  EXPECT_EQ(press(sh::Key::R, ctrl()), tools::ToolType::Pen);
  EXPECT_EQ(press(sh::Key::R, ctrl()), tools::ToolType::Eraser) << "and back";
  EXPECT_EQ(press(sh::Key::R, ctrl(true)), tools::ToolType::Eraser) << "Ctrl+Shift+R is not it";
  app->modals->export_dialog.emplace();
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(press(sh::Key::R, ctrl()), tools::ToolType::Eraser) << "behind the export dialog";
  app->modals->export_dialog.reset();
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(press(sh::Key::R, ctrl()), tools::ToolType::Pen);
}

// Ctrl+R's change of tool is noted at its key, before the tool letters of the same input act: with
// the eraser in hand after the pen, Ctrl+R and V in one input leave the Mover, and the change the
// next Ctrl+R undoes is the Mover's over the pen, not over the eraser.
TEST_F(AppDocumentsTest, CtrlRNotesItsChangeBeforeTheToolLettersOfTheSameInput) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const auto tap = [&](sh::Key k, sh::Modifiers m) {
    h.tap_key(k, m);
    h.run_frames_until_idle(*app, 3);
  };
  tap(sh::Key::P, {});
  tap(sh::Key::E, {});
  ASSERT_EQ(app->chrome->current_tool, tools::ToolType::Eraser);
  h.tap_key(sh::Key::R, ctrl());
  h.tap_key(sh::Key::V);
  h.run_frames_until_idle(*app, 3);
  ASSERT_EQ(app->chrome->current_tool, tools::ToolType::Mover) << "the pen, then V over it";
  tap(sh::Key::R, ctrl());
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::Pen) << "the last change was the Mover's over the pen";
  tap(sh::Key::R, ctrl());
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::Mover);
}

// The tool keys are read on the start page too: the board's tool is one in every mode. P takes up
// the pen there and again puts it down, and the score opened next has the tool the start page
// left.
TEST_F(AppDocumentsTest, TheToolKeysActOnTheStartPageToo) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(std::holds_alternative<mode::Dashboard>(app->mode));
  const auto tap = [&](sh::Key k, sh::Modifiers m) {
    h.tap_key(k, m);
    h.run_frames_until_idle(*app, 3);
    return app->chrome->current_tool;
  };
  EXPECT_EQ(tap(sh::Key::P, {}), tools::ToolType::Pen);
  EXPECT_EQ(tap(sh::Key::P, {}), tools::ToolType::None);
  EXPECT_EQ(tap(sh::Key::E, {}), tools::ToolType::Eraser);
  EXPECT_EQ(tap(sh::Key::H, {}), tools::ToolType::Highlighter);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::Highlighter);
}

// The letters pressed in one input pick their tools in the keys' fixed order (V W P H E ...), each
// once, not in the order they came: E then P leaves the eraser, two taps of V the Mover.
TEST_F(AppDocumentsTest, TheToolKeysOfOneInputActInTheirFixedOrder) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  h.tap_key(sh::Key::E);
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::Eraser);
  h.tap_key(sh::Key::V);
  h.tap_key(sh::Key::V);
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::Mover);
}

// Two presses of one chord in one input act once: each chord is tested once a frame, and the
// second press is left in the input. A chord pressed once and then twice in one input changes its
// state by the same step both times (a toggle flips once, a count moves by one).
TEST_F(AppDocumentsTest, TwoPressesOfOneChordInOneInputActOnce) {
  struct Case {
    const char* name;
    sh::Key key;
    sh::Modifiers mods;
    std::function<int(const PdfViewerApp&)> state;
  };
  sh::Modifiers ctrl_alt = ctrl();
  ctrl_alt.alt = true;
  const Case cases[] = {
      {"next page", sh::Key::ArrowRight, ctrl(), [](const PdfViewerApp& a) { return int(current_page(a)); }},
      {"comments panel", sh::Key::M, ctrl(), [](const PdfViewerApp& a) { return int(a.modals->comments_panel_open); }},
      {"page view", sh::Key::Num2, ctrl_alt, [](const PdfViewerApp& a) { return int(a.board->page_view.own_page_view_mode); }},
      // In tenths of a zoom step (x 1.2).
      {"zoom in", sh::Key::Equals, ctrl(),
       [](const PdfViewerApp& a) { return int(std::lround(std::log(a.document->zoom_factor) / std::log(1.2) * 10)); }},
  };
  sh::Harness& h = shared_harness();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    const auto step = [&](int presses) {
      const int before = c.state(*app);
      for (int i = 0; i < presses; ++i) h.tap_key(c.key, c.mods);
      h.run_frames_until_idle(*app, 12);
      return c.state(*app) - before;
    };
    const int once = step(1);
    ASSERT_NE(once, 0) << "one press acts";
    EXPECT_EQ(std::abs(step(2)), std::abs(once)) << "a second press in the same input acts no more";
  }
  holder.reset();
}

// Ctrl+S saves while a text field has the keyboard: the search bar's query field gets no "s".
TEST_F(AppDocumentsTest, CtrlSSavesFromATextField) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  put_one_stroke(*app, 0);
  app->modals->windows.search.search_open = true;
  for (int i = 0; i < 4; ++i) h.run_frame(*app);
  ASSERT_TRUE(app->modals->windows.search.field_had_focus) << "the query field has the keyboard";
  h.tap_key(sh::Key::S, ctrl());
  h.run_frames_until_idle(*app, 4);
  ASSERT_FALSE(frame_testing::board_toasts(*app).empty());
  EXPECT_EQ(frame_testing::board_toasts(*app).back(), "Saved annotations (.zorv)");
  EXPECT_EQ(app->modals->windows.search.search_query, "");
}

// The zoom's keys are the zoom's whoever has the keyboard: on the board, from the search bar's
// query field and under a dialog, each press zooms, and no widget drawn after the zoom reads the
// press (its held time is no longer the toolkit's "pressed this frame"); the field gets no text.
TEST_F(AppDocumentsTest, TheZoomKeysZoomWhoeverHasTheKeyboardAndNoWidgetSeesThem) {
  struct Owner {
    const char* name;
    void (*hold)(PdfViewerApp&);
    bool (*holds)(const PdfViewerApp&);
  };
  const Owner owners[] = {
      {"the board", [](PdfViewerApp&) {}, [](const PdfViewerApp& a) { return a.keyboard.board(); }},
      {"the search bar's field", [](PdfViewerApp& a) { a.modals->windows.search.search_open = true; },
       [](const PdfViewerApp& a) { return a.modals->windows.search.field_had_focus && a.keyboard.text_field; }},
      {"the About dialog", [](PdfViewerApp& a) { a.modals->windows.show_about_window = true; },
       [](const PdfViewerApp& a) { return a.keyboard.modal_window; }},
      {"the preferences window", open_preferences_window,
       [](const PdfViewerApp& a) { return a.keyboard.modal_window; }},
  };
  sh::Harness& h = shared_harness();
  for (const Owner& o : owners) {
    SCOPED_TRACE(o.name);
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    o.hold(*app);
    for (int i = 0; i < 4; ++i) h.run_frame(*app);
    ASSERT_TRUE(o.holds(*app));
    for (const auto& [key, factor] : {std::pair{sh::Key::Equals, 1.2f}, std::pair{sh::Key::Minus, 0.8f}}) {
      const float before = app->document->zoom_factor;
      h.key(key, true, ctrl());
      h.run_frame(*app);
      EXPECT_FLOAT_EQ(app->document->zoom_factor, before * factor) << sh::key_name(key);
      EXPECT_NE(h.imgui()->IO.KeysDownDuration[static_cast<int>(key)], 0.0f)
          << sh::key_name(key) << ": taken from the widgets";
      h.key(key, false, ctrl());
      h.run_frames_until_idle(*app, 4);
      EXPECT_FLOAT_EQ(app->document->zoom_factor, before * factor) << sh::key_name(key) << ": once";
    }
    EXPECT_EQ(app->modals->windows.search.search_query, "");
  }
  holder.reset();
}

// Ctrl+O opens the system's file dialog beside the frames: until it answers, the keys typed while
// it comes up are not the board's; once it is cancelled, they are again.
TEST_F(AppDocumentsTest, KeysTypedWhileTheFileDialogOpensChangeNoTool) {
  dialog_testing::HeldLauncher launcher;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->documents->dialogs = std::make_unique<document_actions::ZenityDialogs>(launcher);
  h.tap_key(sh::Key::O, ctrl());
  ASSERT_TRUE(frames_until_owner(h, *app, [&] { return app->documents->dialogs->dialog_open(); }));
  EXPECT_EQ(app->frame_slots.modal_windows_open(), std::vector<std::string>{"File dialog"});
  for (const sh::Key k : {sh::Key::P, sh::Key::E, sh::Key::V}) {
    h.tap_key(k);
    h.run_frame(*app);
  }
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::None);
  launcher.answer(std::optional<std::string>());
  ASSERT_TRUE(frames_until_owner(h, *app, [&] { return !app->documents->dialogs->dialog_open(); }));
  h.run_frame(*app);
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::Pen);
  holder.reset();
}

// Keys typed in the same input as Ctrl+O, before the file dialog is open, are the dialog's too:
// neither the tool keys nor Delete nor the page keys read them; the releases still go through.
TEST_F(AppDocumentsTest, KeysInTheSameInputAsCtrlOAreTheFileDialogs) {
  dialog_testing::HeldLauncher launcher;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  put_one_stroke(*app, 0);
  app->board->tools->selection = tools::SelectedItem{tools::selected::Stroke{"s"}};
  app->documents->dialogs = std::make_unique<document_actions::ZenityDialogs>(launcher);
  h.tap_key(sh::Key::O, ctrl());
  h.tap_key(sh::Key::P);
  h.tap_key(sh::Key::Delete);
  ASSERT_TRUE(frames_until_owner(h, *app, [&] { return app->documents->dialogs->dialog_open(); }));
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::None);
  EXPECT_TRUE(app->board->tools->selection.has_value());
  EXPECT_EQ(strokes_in(*app), 1u);
  launcher.answer(std::optional<std::string>());
  ASSERT_TRUE(frames_until_owner(h, *app, [&] { return !app->documents->dialogs->dialog_open(); }));
  holder.reset();
}

// Page Down goes to the pedal, whose filter lets one press through and ignores a second within
// its debounce (450 ms by default) as an accidental double press; the second press is still the
// pedal's (the board does not scroll for it). Once the debounce has passed a press turns again;
// with a shorter debounce set, two presses 120 ms apart turn two pages.
TEST_F(AppDocumentsTest, TwoPageDownsTurnAsThePedalsDebounceSays) {
  sh::Harness& h = shared_harness();
  struct Case {
    std::uint64_t debounce_ms;
    int gap_ms;
    std::size_t pages_turned;
  };
  const Case cases[] = {{450, 120, 1}, {450, 500, 2}, {100, 120, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "debounce " << c.debounce_ms << " ms, presses " << c.gap_ms << " ms apart");
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    app->history->config.pedal.debounce_ms = c.debounce_ms;
    const std::size_t first = current_page(*app);
    // The second press comes `gap_ms` after the first, one frame's time of it in the frame.
    h.tap_key(sh::Key::PageDown);
    h.run_frame(*app);
    h.advance(std::chrono::milliseconds(c.gap_ms) - std::chrono::microseconds(16667));
    h.tap_key(sh::Key::PageDown);
    h.run_frame(*app);
    h.run_frames_until_idle(*app, 8);
    EXPECT_EQ(current_page(*app), first + c.pages_turned);
  }
}

// The audition tempo field's memory of the text typed in it (empty while it is not typed in).
std::any& audition_tempo_text(sh::Harness& hh) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(hh.imgui());
  ImGuiWindow* pill = ImGui::FindWindowByName("settings_pill");
  const ImGuiID id = pill ? pill->GetID("audition_tempo") : 0;
  ImGui::SetCurrentContext(previous);
  return theme::temp_slot(hh.imgui(), id);
}

// Two dialogs that close on Escape, each opened as the program opens it.
struct EscapeDialog {
  const char* name;
  void (*open)(PdfViewerApp&);
};
const EscapeDialog kEscapeDialogs[] = {
    {"About", [](PdfViewerApp& a) { a.modals->windows.show_about_window = true; }},
    {"Preferences", open_preferences_window},
};

// The board's pickers, the page's dials and inputs, the option rows' lists and cards and the room
// window, each open behind a dialog that closes on Escape: one Escape closes the dialog and what is
// open behind it, whoever holds the keyboard (a field of the input behind, or the dialog), and what
// that close keeps or drops is as from the board. Each under each of two such dialogs.
TEST_F(AppDocumentsTest, AnEscapeBehindADialogClosesWhatIsOpenBehindItWithIt) {
  sh::Harness& h = shared_harness();
  struct Picker {
    const char* name;
    void (*open)(sh::Harness&, PdfViewerApp&);
    // Read after frames of their own where the open flag is only drawn.
    bool (*is_open)(sh::Harness&, PdfViewerApp&);
    // What the close kept or dropped, checked once it closed.
    void (*after)(const PdfViewerApp&) = nullptr;
  };
  using tools::ToolType;
  // Clicks the options row's control traced under a label starting with `label`, after the
  // control traced under `after` when that is given.
  static constexpr auto click_row_control = [](sh::Harness& hh, PdfViewerApp& a, std::string_view label,
                                               std::string_view after = {}) {
    // The toolkit's memory outlives an application in the shared harness: no list is open.
    theme::set_open_popup(std::nullopt);
    ui::toolbar::set_trace(true);
    hh.run_frame(a);
    std::optional<sh::Vec2> at;
    bool past = after.empty();
    for (const ui::toolbar::TracedItem& t : ui::toolbar::trace()) {
      if (!past) {
        past = t.label == after;
        continue;
      }
      if (t.label.starts_with(label)) {
        at = sh::Vec2{(t.rect.min.x + t.rect.max.x) / 2, (t.rect.min.y + t.rect.max.y) / 2};
        break;
      }
    }
    ui::toolbar::set_trace(false);
    ASSERT_TRUE(at) << "the row draws " << label;
    frame_testing::click_in_frames(hh, a, *at);
  };
  const Picker pickers[] = {
      {"a hub's flyout", [](sh::Harness& hh, PdfViewerApp&) { ui::chrome::set_open_flyout(hh.imgui(), 0); },
       [](sh::Harness& hh, PdfViewerApp&) { return ui::chrome::open_flyout(hh.imgui()).has_value(); }},
      {"the favourites picker",
       [](sh::Harness&, PdfViewerApp& a) {
         a.rails->shown = {};
         a.rails->shown[4] = true;  // the favourites' rail
         a.favorites->picker_open = true;
       },
       [](sh::Harness&, PdfViewerApp& a) { return a.favorites->picker_open; }},
      {"the notation toolbar's picker",
       [](sh::Harness&, PdfViewerApp& a) {
         a.chrome->notation.shown = true;
         a.chrome->notation.picker_open = true;
       },
       [](sh::Harness&, PdfViewerApp& a) { return a.chrome->notation.picker_open; }},
      // The staff row's time field, which has no window of its own to be given the key.
      {"the staff row's time field",
       [](sh::Harness&, PdfViewerApp& a) {
         instrument_testing::set_current_tool(a, ToolType::Staff);
         a.board->tools->instruments->staff_time_open = true;
       },
       [](sh::Harness&, PdfViewerApp& a) { return a.board->tools->instruments->staff_time_open; }},
      {"the staff row's clef list",
       [](sh::Harness& hh, PdfViewerApp& a) {
         instrument_testing::set_current_tool(a, ToolType::Staff);
         hh.run_frames_until_idle(a, 3);
         click_row_control(hh, a, "Treble");
       },
       [](sh::Harness&, PdfViewerApp&) { return theme::open_popup().has_value(); }},
      {"the metric ruler row's colour popup",
       [](sh::Harness& hh, PdfViewerApp& a) {
         instrument_testing::set_current_tool(a, ToolType::MetricRuler);
         hh.run_frames_until_idle(a, 3);
         click_row_control(hh, a, "swatch", "Color");
       },
       [](sh::Harness&, PdfViewerApp&) { return theme::open_popup().has_value(); }},
      {"the chord builder",
       [](sh::Harness&, PdfViewerApp& a) {
         instrument_testing::set_current_tool(a, ToolType::Chords);
         a.board->tools->instruments->chords.editor_open = true;
       },
       [](sh::Harness&, PdfViewerApp& a) { return a.board->tools->instruments->chords.editor_open; }},
      // The magic pen row's Dial Tools panel, whose open flag its segment shows.
      {"the Dial Tools panel",
       [](sh::Harness& hh, PdfViewerApp& a) {
         instrument_testing::set_current_tool(a, ToolType::MagicPen);
         hh.run_frames_until_idle(a, 3);
         click_row_control(hh, a, "Dial Tools");
       },
       [](sh::Harness& hh, PdfViewerApp& a) {
         ui::toolbar::set_trace(true);
         hh.run_frame(a);
         const ui::toolbar::TracedItem* segment = nullptr;
         for (const ui::toolbar::TracedItem& t : ui::toolbar::trace())
           if (t.label.starts_with("Dial Tools")) segment = &t;
         const bool open = segment && segment->selected;
         ui::toolbar::set_trace(false);
         return open;
       }},
      // The audition row's tempo field while a number is typed: Escape leaves the tempo.
      {"the audition row's tempo field",
       [](sh::Harness& hh, PdfViewerApp& a) {
         a.history->config.enable_experimental_audition = true;
         a.history->config.audition_bpm = 90;
         instrument_testing::set_current_tool(a, ToolType::PassageAudition);
         hh.run_frames_until_idle(a, 3);
         // "150" typed in the field: its text, where the field keeps it, under the id of
         // "audition_tempo" in the options bar's window.
         audition_tempo_text(hh) = std::string("150");
       },
       [](sh::Harness& hh, PdfViewerApp&) { return audition_tempo_text(hh).has_value(); },
       [](const PdfViewerApp& a) { EXPECT_EQ(a.history->config.audition_bpm, 90) << "the typed tempo is not taken"; }},
      // The page's inputs, a text typed into each: Escape drops it, and nothing is stored.
      {"a new text's input",
       [](sh::Harness& hh, PdfViewerApp& a) {
         set_username(a, "ann");
         instrument_testing::set_current_tool(a, ToolType::Text);
         hh.run_frames_until_idle(a, 3);
         frame_testing::click_in_frames(hh, a, frame_testing::on_page(a, 0, 0.5f, 0.4f));
         hh.text("draft");
         hh.run_frame(a);
       },
       [](sh::Harness&, PdfViewerApp& a) { return a.overlays->text.open; },
       [](const PdfViewerApp& a) {
         EXPECT_TRUE(sidecar::from_doc(*a.annotations->doc).texts.empty()) << "the typed text is dropped";
       }},
      {"a new comment's input",
       [](sh::Harness& hh, PdfViewerApp& a) {
         set_username(a, "ann");
         instrument_testing::set_current_tool(a, ToolType::Comment);
         hh.run_frames_until_idle(a, 3);
         frame_testing::click_in_frames(hh, a, frame_testing::on_page(a, 0, 0.5f, 0.4f));
         hh.text("draft");
         hh.run_frame(a);
       },
       [](sh::Harness&, PdfViewerApp& a) { return a.overlays->composer.open; },
       [](const PdfViewerApp& a) {
         EXPECT_TRUE(sidecar::from_doc(*a.annotations->doc).comments.empty()) << "the typed comment is dropped";
       }},
      // The magic pen's dial, held open and let go in its centre, where it stays.
      {"the magic pen's dial",
       [](sh::Harness& hh, PdfViewerApp& a) {
         instrument_testing::set_current_tool(a, ToolType::MagicPen);
         hh.run_frames_until_idle(a, 3);
         hh.move_pointer(frame_testing::on_page(a, 0, 0.5f, 0.45f));
         hh.run_frame(a);
         hh.press();
         auto dial_open = [&] {
           return std::holds_alternative<tools::magic_pen::ToolDial>(overlays::frame_state(a).pen.phase);
         };
         for (int i = 0; i < 60 && !dial_open(); ++i) hh.run_frame(a);
         hh.run_frame(a);
         ASSERT_TRUE(overlays::frame_state(a).pen_page.dial_centre);
         const theme::Vec2 c = *overlays::frame_state(a).pen_page.dial_centre;
         hh.move_pointer({c.x, c.y});
         hh.run_frame(a);
         hh.release();
       },
       [](sh::Harness&, PdfViewerApp& a) {
         return std::holds_alternative<tools::magic_pen::ToolDial>(overlays::frame_state(a).pen.phase);
       },
       [](const PdfViewerApp& a) { EXPECT_TRUE(sidecar::from_doc(*a.annotations->doc).strokes.empty()); }},
      // The barre dial over a barre just drawn: Escape stores no barre.
      {"the barre dial",
       [](sh::Harness&, PdfViewerApp& a) {
         instrument_testing::set_current_tool(a, ToolType::Barre);
         overlays::frame_state(a).barre_dial = overlays::OpenBarreDial{0, {0.3f, 0.3f}, 0.5f, std::nullopt};
       },
       [](sh::Harness&, PdfViewerApp& a) { return overlays::frame_state(a).barre_dial.has_value(); },
       [](const PdfViewerApp& a) { EXPECT_TRUE(sidecar::from_doc(*a.annotations->doc).barres.empty()); }},
      // The room window beside the board: no moderation window is open.
      {"the room window", [](sh::Harness&, PdfViewerApp& a) { defer_call(a, commands::Command::ShareRoom); },
       [](sh::Harness&, PdfViewerApp& a) { return a.rooms->share->open; }},
  };
  for (const Picker& p : pickers)
    for (const EscapeDialog& dialog : kEscapeDialogs) {
      SCOPED_TRACE(::testing::Message() << p.name << " behind " << dialog.name);
      PdfViewerApp* app = start(h, {score().string()});
      ASSERT_TRUE(run_until_pages(h, *app));
      p.open(h, *app);
      if (HasFatalFailure()) return;
      h.run_frames_until_idle(*app, 3);
      if (!p.is_open(h, *app)) {
        ADD_FAILURE() << "it opens";
        continue;
      }
      // Frames of their own besides those until idle: a dial that asks for its next frame
      // after a while keeps the harness from ever being idle.
      dialog.open(*app);
      for (int i = 0; i < 3; ++i) h.run_frame(*app);
      h.run_frames_until_idle(*app, 3);
      ASSERT_EQ(app->frame_slots.modal_windows_open(), std::vector<std::string>{dialog.name});
      EXPECT_TRUE(p.is_open(h, *app)) << "the dialog leaves it open";
      h.tap_key(sh::Key::Escape);
      for (int i = 0; i < 3; ++i) h.run_frame(*app);
      h.run_frames_until_idle(*app, 6);
      EXPECT_TRUE(app->frame_slots.modal_windows_open().empty()) << "Escape closes the dialog";
      EXPECT_FALSE(p.is_open(h, *app)) << "and what is open behind it";
      if (p.after) p.after(*app);
    }
}

// The search bar reads Escape without taking it: under a dialog that closes on Escape one press
// closes both, and the bar's query and matches are emptied with it.
TEST_F(AppDocumentsTest, AnEscapeUnderADialogClosesTheDialogAndTheSearchBarAtOnce) {
  sh::Harness& h = shared_harness();
  for (const EscapeDialog& dialog : kEscapeDialogs) {
    SCOPED_TRACE(dialog.name);
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    modal_router::SearchBar& bar = app->modals->windows.search;
    bar.search_open = true;
    bar.search_query = "Allegro";
    bar.search_results = {pdf_search::SearchMatch{0, {{0.1f, 0.1f, 0.2f, 0.2f}}}};
    h.run_frames_until_idle(*app, 3);
    dialog.open(*app);
    h.run_frames_until_idle(*app, 3);
    ASSERT_EQ(app->frame_slots.modal_windows_open(), std::vector<std::string>{dialog.name});
    ASSERT_TRUE(bar.search_open);
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    EXPECT_TRUE(app->frame_slots.modal_windows_open().empty()) << "the dialog closes";
    EXPECT_FALSE(bar.search_open) << "and the bar with it";
    EXPECT_TRUE(bar.search_query.empty());
    EXPECT_TRUE(bar.search_results.empty());
  }
}

// A modal window opened over another has the frame's Escape alone: the first Escape closes the
// window on top and leaves the one under it open, the next closes that one. A window on top that
// does not close on Escape (the Update window) keeps the Escape from the window under it. Each
// pair is opened one over the other across frames, as the program opens them.
TEST_F(AppDocumentsTest, AnEscapeOverAModalWindowClosesTheWindowOnTopAlone) {
  sh::Harness& h = shared_harness();
  struct Pair {
    const char* under;
    const char* over;
    bool over_closes;  // whether the window on top closes on Escape
    bool start_page = false;  // opened over the start page
  };
  const Pair pairs[] = {
      {"Preferences", "Sign in", true},
      {"Preferences", "Erase others' marks", true},
      {"Preferences", "Update", false},
      {"About", "Erase others' marks", true},
      {"About", "Update", false},
      {"Export PDF", "Erase others' marks", true},
      {"Add Pages", "Sign in", true},
      {"Account settings", "Delete account", true, true},
      {"Create a room", "Sign in", true, true},
      {"Export library", "Sign in", true},
      {"Lesson recap", "Report", true},
  };
  const auto is_open = [](PdfViewerApp& app, const char* name) {
    const std::vector<std::string> open = app.frame_slots.modal_windows_open();
    return std::find(open.begin(), open.end(), name) != open.end();
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(::testing::Message() << p.over << " over " << p.under);
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    if (p.start_page) app->mode = mode::Dashboard{};
    window_named(p.under)->open(*app);
    h.run_frames_until_idle(*app, 3);
    if (p.over == std::string_view("Delete account"))
      app->account->settings->state.confirm_open = true;
    else
      window_named(p.over)->open(*app);
    h.run_frames_until_idle(*app, 3);
    ASSERT_EQ(app->frame_slots.modal_windows_open(), (std::vector<std::string>{p.under, p.over}));
    EXPECT_EQ(app->keyboard.top_window, p.over);
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    EXPECT_EQ(is_open(*app, p.over), !p.over_closes) << "the first Escape is the window on top's";
    EXPECT_TRUE(is_open(*app, p.under)) << "the window under it stays open";
    if (!p.over_closes) continue;
    EXPECT_EQ(app->keyboard.top_window, p.under);
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    EXPECT_TRUE(app->frame_slots.modal_windows_open().empty()) << "the second closes the window under it";
  }
}

// A dropdown inside a modal window that another modal window covers leaves that window the
// frame's Escape; the dropdowns of the window on top, of windows that are not modal, and all of
// them once the window on top has closed, close on it.
TEST_F(AppDocumentsTest, ADropdownInADialogUnderAnotherWindowLeavesItItsEscape) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  window_named("Preferences")->open(*app);
  h.run_frames_until_idle(*app, 3);
  EXPECT_TRUE(theme::dropdown_may_take_escape("Preferences")) << "alone, the window's dropdowns take it";
  window_named("Sign in")->open(*app);
  h.run_frames_until_idle(*app, 3);
  ASSERT_EQ(app->keyboard.top_window, "Sign in");
  EXPECT_FALSE(theme::dropdown_may_take_escape("Preferences")) << "under Sign in";
  EXPECT_TRUE(theme::dropdown_may_take_escape("Sign in"));
  EXPECT_TRUE(theme::dropdown_may_take_escape("Library")) << "not a modal window";
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 6);
  ASSERT_EQ(app->frame_slots.modal_windows_open(), std::vector<std::string>{"Preferences"});
  EXPECT_TRUE(theme::dropdown_may_take_escape("Preferences"));
}

// Escape with the Pen row's any-colour popup open closes the popup and leaves the Pen in hand; the
// next Escape puts the Pen away. A popup left open when its row went away does not come back with
// the next row that draws a button of the same id (the Magic Pen's).
TEST_F(AppDocumentsTest, EscapeClosesAnOpenColourPopupBeforeItPutsTheToolAway) {
  sh::Harness& h = shared_harness();
  using tools::ToolType;
  const auto any_colour_at = [](sh::Harness& hh, PdfViewerApp& a) {
    ui::toolbar::set_trace(true);
    hh.run_frame(a);
    std::optional<sh::Vec2> at;
    if (const ui::toolbar::TracedItem* t = ui::toolbar::traced("any_colour"))
      at = sh::Vec2{(t->rect.min.x + t->rect.max.x) / 2, (t->rect.min.y + t->rect.max.y) / 2};
    ui::toolbar::set_trace(false);
    return at;
  };
  for (const bool row_goes_away : {false, true}) {
    SCOPED_TRACE(row_goes_away ? "the Pen put away by its key while the popup is open" : "Escape");
    theme::set_open_popup(std::nullopt);
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    instrument_testing::set_current_tool(*app, ToolType::Pen);
    h.run_frames_until_idle(*app, 3);
    const std::optional<sh::Vec2> swatch = any_colour_at(h, *app);
    ASSERT_TRUE(swatch) << "the Pen row draws its any-colour button";
    frame_testing::click_in_frames(h, *app, *swatch);
    h.run_frames_until_idle(*app, 3);
    ASSERT_TRUE(theme::open_popup().has_value()) << "the click opens the popup";
    if (!row_goes_away) {
      h.tap_key(sh::Key::Escape);
      h.run_frames_until_idle(*app, 3);
      EXPECT_FALSE(theme::open_popup().has_value()) << "Escape closes the popup";
      EXPECT_EQ(app->chrome->current_tool, ToolType::Pen) << "and leaves the Pen in hand";
      h.tap_key(sh::Key::Escape);
      h.run_frames_until_idle(*app, 3);
      EXPECT_EQ(app->chrome->current_tool, ToolType::None) << "the next Escape puts the Pen away";
    } else {
      instrument_testing::set_current_tool(*app, ToolType::None);
      h.run_frames_until_idle(*app, 3);
    }
    instrument_testing::set_current_tool(*app, ToolType::MagicPen);
    h.run_frames_until_idle(*app, 3);
    ASSERT_TRUE(any_colour_at(h, *app)) << "the Magic Pen row draws its any-colour button";
    EXPECT_FALSE(theme::open_popup().has_value()) << "no popup opens unasked on the Magic Pen's row";
  }
}

// Escape while a tempo is typed in the audition row's field closes the field, drops the typed text
// and leaves the tempo and the audition tool as they were; the next Escape puts the tool away.
// Armed again, the row shows the tempo, not the text typed before.
TEST_F(AppDocumentsTest, EscapeInTheAuditionTempoFieldClosesTheFieldAndLeavesTheTool) {
  sh::Harness& h = shared_harness();
  using tools::ToolType;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.enable_experimental_audition = true;
  app->history->config.audition_bpm = 90;
  instrument_testing::set_current_tool(*app, ToolType::PassageAudition);
  h.run_frames_until_idle(*app, 3);
  audition_tempo_text(h) = std::string("150");  // typed after a double click on the field
  h.run_frames_until_idle(*app, 3);
  const std::string* typed = std::any_cast<std::string>(&audition_tempo_text(h));
  ASSERT_NE(typed, nullptr) << "the field is open";
  ASSERT_EQ(*typed, "150");
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(audition_tempo_text(h).has_value()) << "Escape closes the field";
  EXPECT_EQ(app->history->config.audition_bpm, 90) << "and the typed tempo is not taken";
  EXPECT_EQ(app->chrome->current_tool, ToolType::PassageAudition) << "the tool stays in hand";
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->chrome->current_tool, ToolType::None) << "the next Escape puts the tool away";
  instrument_testing::set_current_tool(*app, ToolType::PassageAudition);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(audition_tempo_text(h).has_value()) << "armed again, the field shows the tempo";
}

// A window the toolkit has not drawn for a minute gives back its memory, its id stack among it.
// Every Escape, the one that closes a menu too, asks the tool settings pill whether a tempo is
// being typed in it: with the pill unseen that long (a tool put away, then a minute of reading),
// the question is still answered, and the Escape does what it does any time.
TEST_F(AppDocumentsTest, EscapeAfterTheToolSettingsWentUnseenForAMinute) {
  sh::Harness& h = shared_harness();
  using tools::ToolType;
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const auto pill = [&]() -> const ImGuiWindow* {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(h.imgui());
    const ImGuiWindow* w = ImGui::FindWindowByName("settings_pill");
    ImGui::SetCurrentContext(previous);
    return w;
  };
  instrument_testing::set_current_tool(*app, ToolType::Pen);
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(pill() && pill()->Active) << "the Pen's settings show in their pill";
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  ASSERT_EQ(app->chrome->current_tool, ToolType::None) << "Escape puts the Pen away, and its pill with it";
  // The toolkit's own request to compact every window unseen in the last frame stands for the
  // minute it otherwise waits.
  h.imgui()->GcCompactAll = true;
  h.run_frame(*app);
  ASSERT_TRUE(pill() && pill()->MemoryCompacted && pill()->IDStack.empty()) << "the pill's memory is given back";
  ASSERT_TRUE(h.click_item("Tools"));
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(theme::bar_menu_open(h.imgui())) << "the Tools menu opens";
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(theme::bar_menu_open(h.imgui())) << "Escape closes the menu";
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(app->chrome->current_tool, ToolType::None) << "and with no menu open it puts nothing more away";
  instrument_testing::set_current_tool(*app, ToolType::PassageAudition);
  app->history->config.enable_experimental_audition = true;
  h.run_frames_until_idle(*app, 3);
  ASSERT_TRUE(pill() && pill()->Active) << "the pill comes back with a tool";
  audition_tempo_text(h) = std::string("150");
  h.run_frames_until_idle(*app, 3);
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(audition_tempo_text(h).has_value()) << "Escape closes the tempo field of the pill shown again";
  EXPECT_EQ(app->chrome->current_tool, ToolType::PassageAudition) << "and leaves the tool in hand";
}

// Beside the board the keys are the pedal's until Tab takes them to the controls: the arrow turns
// the page before, and after Tab has brought the focus to the comments panel's "Hide Read" box
// Space ticks it and the arrows move the focus, with no page turned; Escape gives them back and
// Space turns the page again.
TEST_F(AppDocumentsTest, TabTakesTheKeysToACheckboxBesideTheBoardAndEscapeGivesThemBack) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  const auto navigation = [] { return (ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) != 0; };
  const auto press = [&](sh::Key k) {
    h.advance(std::chrono::seconds(1));
    h.tap_key(k);
    h.run_frames_until_idle(*app, 4);
  };
  const std::size_t first = current_page(*app);
  press(sh::Key::ArrowRight);
  ASSERT_EQ(current_page(*app), first + 1) << "with no Tab the arrow is the pedal's";
  h.tap_key(sh::Key::M, ctrl());
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(app->modals->comments_panel_open);
  EXPECT_FALSE(navigation()) << "the panel is no window that blocks the frame";
  const theme::Rect at = app->rooms->comments_layout.hide_read;
  ImGuiID box = 0;
  for (const sh::DrawnItem& item : h.last_items())
    if (std::fabs(item.rect.min_x - at.min.x) < 0.5f && std::fabs(item.rect.min_y - at.min.y) < 0.5f &&
        std::fabs(item.rect.max_x - at.max.x) < 0.5f)
      box = item.id;
  ASSERT_NE(box, 0u) << "the box is drawn";
  ASSERT_TRUE(press_until_focused(h, *app, sh::Key::Tab, box, 24)) << "Tab reaches the box";
  EXPECT_TRUE(navigation());
  EXPECT_TRUE(app->keyboard.control);
  const std::size_t page = current_page(*app);
  const bool hidden = app->rooms->comments_panel.hide_read;
  press(sh::Key::Space);
  EXPECT_NE(app->rooms->comments_panel.hide_read, hidden) << "Space ticks the focused box";
  EXPECT_EQ(current_page(*app), page) << "and turns no page";
  for (const sh::Key k : {sh::Key::Enter, sh::Key::ArrowRight, sh::Key::ArrowLeft, sh::Key::ArrowDown, sh::Key::ArrowUp}) {
    press(k);
    EXPECT_EQ(current_page(*app), page) << "no page turned while the box held the keys: " << int(k);
  }
  press(sh::Key::Escape);
  EXPECT_FALSE(app->keyboard.control);
  EXPECT_FALSE(navigation()) << "Escape gives the keys back";
  press(sh::Key::Space);
  EXPECT_EQ(current_page(*app), page + 1) << "Space is the pedal's again";
}

// A key bound to the pedal is the pedal's alone: it is read before the chords, the bar fixer's
// keys, the notation toolbar's digits and the tool letters, turns the page and does nothing
// else; a key left unbound still does what it does.
TEST_F(AppDocumentsTest, AKeyBoundToThePedalTurnsThePageAndReachesNoOtherReader) {
  sh::Harness& h = shared_harness();
  using tools::ToolType;
  struct Case {
    const char* name;
    std::optional<char32_t> bound;  // bound to NextPage besides the factory bindings
    sh::Key key;
    ToolType in_hand;
    bool toolbar_shown;
    std::size_t page;
    ToolType tool;
  };
  const Case cases[] = {
      {"a tool letter bound", U'p', sh::Key::P, ToolType::None, false, 1, ToolType::None},
      {"a tool letter left unbound beside it", U'p', sh::Key::H, ToolType::None, false, 0, ToolType::Highlighter},
      {"the toolbar's digit bound", U'1', sh::Key::Num1, ToolType::None, true, 1, ToolType::None},
      {"the toolbar's digit left unbound", std::nullopt, sh::Key::Num1, ToolType::None, true, 0,
       ToolType::NotationStamp},
      {"the bar fixer's key bound", U'n', sh::Key::N, ToolType::BarFixer, false, 1, ToolType::BarFixer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfViewerApp* app = start(h, {score().string()});
    ASSERT_TRUE(run_until_pages(h, *app));
    shared::pedal::PedalConfig& pedal = app->history->config.pedal;
    pedal.enabled = true;
    if (c.bound) pedal.bind(shared::pedal::key::Char{*c.bound}, shared::pedal::PedalAction::NextPage);
    app->chrome->notation.shown = c.toolbar_shown;
    if (c.in_hand != ToolType::None) instrument_testing::set_current_tool(*app, c.in_hand);
    h.run_frames_until_idle(*app, 3);
    ASSERT_EQ(current_page(*app), 0u);
    ASSERT_EQ(app->chrome->current_tool, c.in_hand);
    h.advance(std::chrono::seconds(1));
    h.tap_key(c.key);
    h.run_frames_until_idle(*app, 6);
    EXPECT_EQ(current_page(*app), c.page);
    EXPECT_EQ(app->chrome->current_tool, c.tool);
  }
}

}  // namespace
}  // namespace client::app::documents_test
