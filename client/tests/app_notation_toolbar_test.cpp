/*
 * Checks the notation toolbar's marks, the instrument profile, the markup loading pill and the
 * notice of a tool change, without running a frame. The first tests call free functions on plain
 * values, with the history, toolbar, rails or clock passed in. The later ones call the methods of
 * a sandboxed application, which find the same values in its own states: chrome, board, rails,
 * window and settings. Each test builds its own state and then changes it step by step, so the
 * order of the calls within a test matters. Settings that must reach the disk are checked by
 * opening a second history manager on the same path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "client/src/app/app.hpp"
#include "client/src/app/instrument.hpp"
#include "client/src/app/markup_loading.hpp"
#include "client/src/app/notation_toolbar.hpp"
#include "client/src/app/window.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/ui/toolbar/tips.hpp"
#include "client/src/ui/toolbar/tool_buttons.hpp"
#include "client/src/ui/rails.hpp"

namespace {

using namespace client::app::notation_toolbar;
using namespace client::app::instrument;
using client::app::markup_loading::markup_loading_pill;
using client::tools::ToolType;
using shared::instrument_profile::Instrument;

// The hint has three forms, tried here from the weakest to the strongest: nothing held, a mark
// held for repeated stamping, and a one-shot mark armed over a kept tool. Arming Staccato alone
// does not change the held mark's hint; only once a saved tool is there to come back does the
// armed mark win over the held Natural.
TEST(NotationActions, HintPrefersTheArmedStamp) {
  client::ui::chrome::NotationToolbarState bar;
  std::optional<NotationSymbol> held;
  // A result of 0 from rfind with position 0 means the hint starts with this text; what follows it
  // is left open.
  EXPECT_EQ(notation_hint(bar, held).rfind("\u2139 Click the score to open the palette", 0), 0u);
  held = NotationSymbol::Natural;
  EXPECT_NE(notation_hint(bar, held).find("as often as you like"), std::string::npos);
  bar.armed = NotationSymbol::Staccato;
  EXPECT_NE(notation_hint(bar, held).find("as often as you like"), std::string::npos) << "armed only with a kept tool";
  bar.saved_tool = "Pen";
  EXPECT_EQ(notation_hint(bar, held),
            "\u2139 Click the score to stamp a " + std::string(shared::notation_stamp::label(NotationSymbol::Staccato)) +
                "; then your tool comes back. Esc gives it back now.");
}

// The directory carries the process id so that test processes running side by side do not write to
// each other's settings file.
TEST(NotationActions, ItemsRecentsAndHolding) {
  const auto dir = std::filesystem::temp_directory_path() / ("notation_actions_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto history = client::history::HistoryManager::at(dir / "history.json");
  history.config.notation_toolbar_items = "";
  client::ui::chrome::NotationToolbarState bar;
  client::ui::chrome::CurrentTool tool = "NotationStamp";
  bar.saved_tool = "Ligado";
  bar.armed = NotationSymbol::Sharp;
  bar.items = client::ui::chrome::NotationToolbarItems::decode("");
  ASSERT_TRUE(add_notation_item(history, bar, NotationSymbol::Sharp));
  EXPECT_FALSE(add_notation_item(history, bar, NotationSymbol::Sharp));
  // No save is asked for between the add and this read, so adding an item must itself write the
  // file.
  EXPECT_EQ(client::history::HistoryManager::at(history.path).config.notation_toolbar_items.value_or(""), "Sharp");
  // These eight join Sharp, 1 + 8 = 9, which fills the toolbar; the next add must fail and leave
  // the stored text as it was.
  for (auto s : {NotationSymbol::Natural, NotationSymbol::Flat, NotationSymbol::Staccato, NotationSymbol::Accent,
                 NotationSymbol::Fermata, NotationSymbol::Tenuto, NotationSymbol::Marcato, NotationSymbol::Trill})
    ASSERT_TRUE(add_notation_item(history, bar, s));
  const auto nine = history.config.notation_toolbar_items;
  EXPECT_FALSE(add_notation_item(history, bar, NotationSymbol::Mordent)) << "a tenth is refused";
  EXPECT_EQ(history.config.notation_toolbar_items, nine);
  // Mordent was refused above, so it is not among the items: the removal reports false and the
  // armed Sharp keeps its tool.
  EXPECT_FALSE(remove_notation_item(history, bar, tool, NotationSymbol::Mordent));
  EXPECT_EQ(tool, "NotationStamp");
  // Sharp is both an item and the armed mark, so taking it off also ends the arming, and the tool
  // goes from NotationStamp back to the saved Ligado.
  ASSERT_TRUE(remove_notation_item(history, bar, tool, NotationSymbol::Sharp));
  EXPECT_EQ(tool, "Ligado") << "the armed mark taken off gives the kept tool back";
  EXPECT_FALSE(bar.armed_now());
  EXPECT_EQ(client::history::HistoryManager::at(history.path).config.notation_toolbar_items, history.config.notation_toolbar_items);
  // Text that names no mark yields these four defaults, in this order.
  EXPECT_EQ(notation_recents("nonsense"), (std::vector<NotationSymbol>{NotationSymbol::Staccato, NotationSymbol::Natural,
                                                                       NotationSymbol::Sharp, NotationSymbol::Flat}));
  std::optional<NotationSymbol> held;
  // The result is true only when a mark becomes held, so a release returns false just as a refusal
  // does; the held value has to be checked as well. Either flag alone refuses a new mark, yet with
  // both set the last pick still lets go of the held Flat: a release is never blocked by them.
  EXPECT_FALSE(pick_notation_tool_symbol(held, NotationSymbol::Flat, false, true));
  EXPECT_FALSE(held);
  EXPECT_FALSE(pick_notation_tool_symbol(held, NotationSymbol::Flat, true, false)) << "read-only";
  EXPECT_FALSE(held);
  EXPECT_TRUE(pick_notation_tool_symbol(held, NotationSymbol::Flat, false, false));
  EXPECT_EQ(held, NotationSymbol::Flat);
  EXPECT_FALSE(pick_notation_tool_symbol(held, NotationSymbol::Flat, true, true));  // a second pick releases
  EXPECT_FALSE(held);
  std::filesystem::remove_all(dir);
}

// A profile replaces the rail's switches instead of adding to them: two are on before the guitar
// and one after it. The piano pedal line is dropped under the guitar profile and kept under the
// piano's, while Voice leaves the switches as they stand.
TEST(InstrumentProfile, TheLeadingRailAndTheToolKept) {
  RailSwitches rails;
  rails.favorites = rails.music = true;
  ToolType tool = ToolType::PianoPedalLine;
  set_instrument_profile(rails, tool, {Instrument::Guitar});
  EXPECT_EQ(rails, (RailSwitches{true, false, false, false, false}));
  EXPECT_EQ(tool, ToolType::None);
  tool = ToolType::PianoPedalLine;
  set_instrument_profile(rails, tool, {Instrument::Piano});
  EXPECT_EQ(tool, ToolType::PianoPedalLine);
  EXPECT_TRUE(rails.piano);
  RailSwitches before = rails;
  set_instrument_profile(rails, tool, {Instrument::Voice});
  EXPECT_EQ(rails, before);
  // The first call is the accepted one; each refusal below changes a single input of it: the third
  // argument, the fourth, then the instrument.
  EXPECT_TRUE(rail_leads_with_instrument(rails, {Instrument::Piano}, false, true));
  EXPECT_FALSE(rail_leads_with_instrument(rails, {Instrument::Piano}, true, true));
  EXPECT_FALSE(rail_leads_with_instrument(rails, {Instrument::Piano}, false, false));
  EXPECT_FALSE(rail_leads_with_instrument(rails, {Instrument::Guitar}, false, true));
}

// With the finish at 10, the pill is still opaque at 11.5, down to a quarter at 11.65 and gone by
// 11.81. The finish time is passed by reference and cleared by the call that finds the pill over.
TEST(MarkupLoadingPill, DownloadingThenUpToDateThenGone) {
  std::optional<double> finished;
  EXPECT_FALSE(markup_loading_pill(false, true, finished, 0));
  EXPECT_EQ(markup_loading_pill(true, true, finished, 0)->text, "Downloading markups & audio notes\u2026");
  finished = 10.0;
  EXPECT_FLOAT_EQ(markup_loading_pill(true, false, finished, 11.5)->opacity, 1.0f);
  EXPECT_NEAR(markup_loading_pill(true, false, finished, 11.65)->opacity, 0.25f, 1e-5);
  EXPECT_FALSE(markup_loading_pill(true, false, finished, 11.81));
  EXPECT_FALSE(finished);
}

// The application's operations over its own states: the toolbar's items in the settings file,
// the armed one-shot mark given back when it is taken off, the hint line, the recents, and a
// recent mark held, refused while the timeline shows a past moment and released by a second pick.
TEST(NotationToolbarApp, TheOperationsOnTheApplication) {
  auto app = client::app::PdfViewerApp::new_sandboxed();
  client::board::reset_tools(*app->board);
  client::history::HistoryConfig& config = app->history->config;
  config.notation_toolbar_items = "";
  config.notation_recent = "";
  ASSERT_TRUE(app->add_notation_item(NotationSymbol::Sharp));
  EXPECT_FALSE(app->add_notation_item(NotationSymbol::Sharp));
  EXPECT_EQ(client::history::HistoryManager::at(app->history->path).config.notation_toolbar_items.value_or(""),
            "Sharp");
  // A one-shot Sharp armed over the Ligado tool.
  client::ui::chrome::set_current_tool(*app->chrome, "NotationStamp");
  app->chrome->notation.saved_tool = "Ligado";
  app->chrome->notation.armed = NotationSymbol::Sharp;
  // A different mark is held underneath, so the hint shows which of the two wins.
  app->board->tools->instruments->notation_armed = static_cast<std::uint8_t>(NotationSymbol::Natural);
  EXPECT_EQ(app->notation_hint(), "\u2139 Click the score to stamp a " +
                                      std::string(shared::notation_stamp::label(NotationSymbol::Sharp)) +
                                      "; then your tool comes back. Esc gives it back now.")
      << "the armed mark before the held one";
  // Flat was never added, so nothing is removed and the one-shot Sharp stays armed.
  EXPECT_FALSE(app->remove_notation_item(NotationSymbol::Flat));
  EXPECT_EQ(app->chrome->current_tool, ToolType::NotationStamp);
  ASSERT_TRUE(app->remove_notation_item(NotationSymbol::Sharp));
  EXPECT_EQ(app->chrome->current_tool, ToolType::Ligado) << "the remembered tool is back at once";
  // No frame has run since the removal, so the operation itself must record the tool it gave back.
  EXPECT_EQ(app->bars->options->bar.tool_change.previous, ToolType::Ligado) << "and is the tool last used";
  EXPECT_FALSE(app->chrome->notation.armed_now());
  EXPECT_EQ(client::history::HistoryManager::at(app->history->path).config.notation_toolbar_items.value_or("x"), "");
  // Only the one-shot Sharp is gone; Natural is still held, so its hint returns.
  EXPECT_NE(app->notation_hint().find("as often as you like"), std::string::npos);
  EXPECT_EQ(app->notation_recents(), (std::vector<NotationSymbol>{NotationSymbol::Staccato, NotationSymbol::Natural,
                                                                  NotationSymbol::Sharp, NotationSymbol::Flat}));

  // A reference into the board's state, so the checks below see what each pick writes; 255 stands
  // for no mark held.
  std::uint8_t& held = app->board->tools->instruments->notation_armed;
  held = 255;
  app->chrome->timeline_past = true;
  app->pick_notation_tool_symbol(NotationSymbol::Flat);
  EXPECT_EQ(held, 255) << "nothing is held while a past moment is shown";
  app->chrome->timeline_past = false;
  app->board->tools->selection = client::tools::SelectedItem{client::tools::selected::Stroke{"s"}};
  app->pick_notation_tool_symbol(NotationSymbol::Flat);
  EXPECT_EQ(held, static_cast<std::uint8_t>(NotationSymbol::Flat));
  EXPECT_FALSE(app->board->tools->selection) << "the Mover's selection goes";
  app->pick_notation_tool_symbol(NotationSymbol::Flat);
  EXPECT_EQ(held, 255) << "a second pick releases it";
}

// The rail leads with the profile's instrument while its hub is open, never in full screen.
TEST(NotationToolbarApp, TheRailLeadsWithTheInstrument) {
  auto app = client::app::PdfViewerApp::new_sandboxed();
  app->set_instrument_profile({Instrument::Piano});
  // Index 3 is the piano's place among the rail's switches.
  EXPECT_TRUE(app->rails->shown[3]);
  EXPECT_TRUE(app->rail_leads_with_instrument());
  app->window->fullscreen = true;
  EXPECT_FALSE(app->rail_leads_with_instrument());
  app->window->fullscreen = false;
  // The profile is still Piano here; only the hub's switch is off, which is enough to stop the
  // rail from leading with it.
  app->rails->shown = {true, false, false, false, false};
  EXPECT_FALSE(app->rail_leads_with_instrument()) << "the piano's hub is not open";
  app->set_instrument_profile({Instrument::Voice});
  EXPECT_FALSE(app->rail_leads_with_instrument());
}

// The tool change of a frame as the application notices it: the tool's hub slots written every
// frame; on a change between frames the Mover's selection and the held mark dropped and the tool
// before remembered; the same tool again drops nothing.
TEST(ToolChangeApp, TheApplicationNoticesTheChange) {
  // Despite its name, the record's previous field holds the tool noticed last, so it equals the
  // current tool after each call; the one before it moves to before_last_change. Here Pen then
  // Ligado leaves Ligado in the first and Pen in the second.
  auto app = client::app::PdfViewerApp::new_sandboxed();
  client::board::reset_tools(*app->board);
  const client::ui::toolbar::ToolChangeRecord& record = app->bars->options->bar.tool_change;
  std::optional<client::tools::SelectedItem>& selection = app->board->tools->selection;
  app->chrome->current_tool = ToolType::Pen;
  app->note_tool_change();
  EXPECT_EQ(record.previous, ToolType::Pen);
  selection = client::tools::SelectedItem{client::tools::selected::Stroke{"s"}};
  app->note_tool_change();
  EXPECT_TRUE(selection) << "no change: nothing is dropped";
  // The selection is still set from above and a mark is held as well, so this one change has both
  // to drop.
  app->chrome->current_tool = ToolType::Ligado;
  app->board->tools->instruments->notation_armed = static_cast<std::uint8_t>(NotationSymbol::Sharp);
  app->note_tool_change();
  EXPECT_FALSE(selection);
  EXPECT_EQ(app->board->tools->instruments->notation_armed, 255);
  EXPECT_EQ(record.previous, ToolType::Ligado);
  EXPECT_EQ(record.before_last_change, ToolType::Pen);
  using client::ui::toolbar::kGuitarSlots, client::ui::toolbar::kViolinSlots, client::ui::toolbar::kPianoSlots;
  // The hubs share one flat array, each starting at its own offset. Ligado belongs to three of
  // them, so a single notice fills a slot in each: the first for guitar and violin, the second for
  // piano.
  EXPECT_EQ(record.hubs[kGuitarSlots + 0], ToolType::Ligado);
  EXPECT_EQ(record.hubs[kViolinSlots + 0], ToolType::Ligado);
  EXPECT_EQ(record.hubs[kPianoSlots + 1], ToolType::Ligado);
}

}  // namespace
