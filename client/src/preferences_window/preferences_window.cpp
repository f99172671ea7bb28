// The preferences window: its frame, tabs and opening rule, the pure rules its pages draw from,
// and the General, Display & Board and Account & Rooms pages. The other four pages are in
// preferences_pages.cpp.
#include "client/src/preferences_window/preferences_window.hpp"
#include "client/src/preferences/preferences_controls.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "client/src/board/board_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/ui/toolbar/toolbox.hpp"
#include "client/src/ui/rails.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/dropdown.hpp"
#include "platform/src/shell/app.hpp"

namespace client::preferences_window {

// The window's name among the program's windows.
constexpr const char* kWindowName = "Preferences";

// ------------------------------------------------------------------------------------------------
// Pages

void general_page(PreferencesWindowState&, const Deps& d) {
  const Palette p = palette();
  space(12);
  theme::eyebrow("KEYBOARD");
  space(4);
  const std::span<const frame::commands::Row> rows = d->key_rows();
  // The key names come from the program's own key table, so a changed binding shows here without
  // an edit to this page.
  for (const KeyRow& row : keyboard_rows(frame::commands::tip_keys(rows, frame::commands::Command::OpenPreferences),
                                         frame::commands::tip_keys(rows, frame::commands::Command::ToggleHandsFreePause))) {
    ImGui::PushID(row.keys.c_str());
    theme::count_badge_tinted(row.keys, p.accent);
    ImGui::SameLine(0, 8);
    theme::label({std::string(row.does), 13, p.text});
    ImGui::PopID();
    space(4);
  }
}

namespace {

// One row of chips after its label: a click makes that value current.
template <class T, std::size_t N>
void chip_row(std::string_view title, std::string_view tip, T& current,
              const std::array<std::tuple<T, std::string_view, std::string_view>, N>& chips) {
  // The title goes into the ID because rows can share chip labels: Score View and Recency both
  // have a chip called All.
  ImGui::PushID(std::string(title).c_str());
  chip_row_label(title).fancy_tooltip(tip);
  for (std::size_t i = 0; i < N; ++i) {
    const auto& [value, label, chip_tip] = chips[i];
    if (i > 0) ImGui::SameLine(0, 8);
    theme::Response r = chip(label, value == current);
    if (!chip_tip.empty()) r.fancy_tooltip(chip_tip);
    // Writes into the caller's variable and does not save. The two filter rows pass the live
    // filter, while Markup Flash passes a copy that is compared afterwards.
    if (r.clicked) current = value;
  }
  ImGui::PopID();
}

}  // namespace

void display_page(PreferencesWindowState& w, const Deps& d) {
  history::HistoryConfig& c = d->history()->config;
  space(12);
  theme::eyebrow("THEME");
  space(4);
  // The rectangles are asked for at the present cursor, so this has to come before the row is
  // drawn and moves it.
  const std::vector<theme::Rect> cards = theme::theme_picker_card_rects_here();
  const auto picked = theme::theme_picker_row(c.theme);
  // Card number i is taken to be theme number i of kAllThemes. The double bound keeps both lists
  // in range should their lengths differ.
  for (std::size_t i = 0; i < cards.size() && i < theme::kAllThemes.size(); ++i) {
    theme::Response card;
    card.rect = cards[i];
    note_control(theme::picker_title(theme::kAllThemes[i]), card, theme::kAllThemes[i] == c.theme);
  }
  if (picked) {
    c.theme = *picked;
    d->history()->save();
    // Installed once the window is done: installed here, the colours and spacing this window has
    // pushed would be popped back over the new style.
    w.picked_theme = *picked;
  }
  space(12);
  space(12);
  theme::eyebrow("BOARD");
  space(4);
  ui::RailState& rails = *d.rails;
  // The live flags the chrome reads, copied into the settings on every change.
  auto live = [&](const char* label, bool& flag, bool& stored) {
    // The switch has already changed the live flag when this is true, so the board follows at
    // once. The copy into the settings is what lets the choice last.
    if (toggle_switch(flag, label).changed) {
      stored = flag;
      d->history()->save();
    }
  };
  live("Tool Settings", rails.tool_settings_shown, c.show_tool_settings);
  live("Tip Bar", rails.tip_bar_shown, c.show_tip_bar);
  // This one has no live flag beside it. A copy of the setting is switched and then written back,
  // between two rows that use the helper.
  bool cursor = c.tool_cursor;
  if (toggle_switch(cursor, "Tool Cursor").changed && cursor != c.tool_cursor) {
    c.tool_cursor = cursor;
    d->history()->save();
  }
  live("Page Controls", rails.bottom_bar_shown, c.show_bottom_bar);
  space(8);
  using shared::markup_access::MarkupRecency;
  using shared::markup_access::MarkupView;
  // A reference to the chrome's own filter, so a click on the chips below takes effect without a
  // further step.
  shared::markup_access::ScoreFilter& filter = d.chrome->score_filter;
  chip_row<MarkupView, 4>("Score View", "Whose marks the score shows. Not saved: it lasts this session.", filter.view,
                          {{{MarkupView::All, "All", "All"},
                            {MarkupView::Mine, "Mine", "Mine Only"},
                            {MarkupView::Others, "Others", "Others Only"},
                            {MarkupView::Clean, "Clean", "Clean Score"}}});
  space(4);
  chip_row<MarkupRecency, 4>("Recency",
                             "How recent the marks the score shows are. Not saved: it lasts this session.",
                             filter.recency,
                             {{{MarkupRecency::Any, "All", "All Time"},
                               {MarkupRecency::Today, "Today", "Today (24h)"},
                               {MarkupRecency::Week, "7 Days", "Last 7 Days"},
                               {MarkupRecency::Archive, "Archive", "Older than 30 Days"}}});
  space(4);
  using model::MarkupArrivalFlashStyle;
  // Edited as a copy, so that the comparison after the row can tell a real change from a click on
  // the chip already selected.
  MarkupArrivalFlashStyle flash = c.markup_arrival_flash_style;
  chip_row<MarkupArrivalFlashStyle, 3>(
      "Markup Flash",
      "Collaborative Markup Flash: how a collaborator's new mark is shown. Vibrant flashes the screen's edge and the "
      "mark, Subtle the mark only.",
      flash,
      {{{MarkupArrivalFlashStyle::vibrant, "Vibrant", ""},
        {MarkupArrivalFlashStyle::subtle, "Subtle", ""},
        {MarkupArrivalFlashStyle::off, "Off", ""}}});
  if (flash != c.markup_arrival_flash_style) {
    c.markup_arrival_flash_style = flash;
    d->history()->save();
  }
}

void account_page(PreferencesWindowState&, const Deps& d) {
  space(12);
  theme::eyebrow("ACCOUNT");
  space(4);
  hint("Your account and signing out are on the start screen: the \"Settings\" chip beside your name opens them.");
  space(12);
  theme::eyebrow("ROOMS");
  space(4);
  hint("Who can edit a room is set when you share it, from Collaboration \u25b8 Share Room.");
  space(12);
  d->blocked_people_section();
}

// ------------------------------------------------------------------------------------------------
// The window

void open(PreferencesWindowState&, const Deps& d) {
  // Does its preparation only when going from closed to open. The render function calls this in
  // each frame while the toolbox's request is set, so without the test before_opening would run
  // again and again.
  if (!*d.open) d->before_opening();
  *d.open = true;
}

namespace {

void close(const Deps& d) {
  *d.open = false;
  // The request has to be cleared along with the window's flag. Left set, it would open the window
  // again in the next frame.
  d.strip->preferences_open = false;
}

void draw_page(PreferencesWindowState& w, const Deps& d, PreferencesPage page) {
  // There is no default case, so a value without a page draws nothing. A new page needs its case
  // here as well as a tab.
  switch (page) {
    case PreferencesPage::General: general_page(w, d); break;
    case PreferencesPage::Display: display_page(w, d); break;
    case PreferencesPage::AutoPageTurn: auto_page_turn_page(w, d); break;
    case PreferencesPage::Tools: tools_page(w, d); break;
    case PreferencesPage::Pedal: pedal_settings_page(w, d); break;
    case PreferencesPage::Metronome: metronome_settings_page(w, d); break;
    case PreferencesPage::Account: account_page(w, d); break;
  }
}

}  // namespace

void render_preferences_window(PreferencesWindowState& w, const Deps& d, platform::shell::Frame& f) {
  // Returns before the request is looked at, so one made while there is no history or no toolkit
  // context stays pending.
  if (!d->history() || !f.imgui()) return;
  // The gear asks through the toolbox; it opens the window as Ctrl+, does.
  if (d.strip->preferences_open) open(w, d);
  if (!*d.open) return;
  const Palette p = palette();
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // Set again in each frame with the pivot at the window's middle, so the window stays centred
  // when the main window is resized.
  ImGui::SetNextWindowPos({vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + vp->WorkSize.y / 2}, ImGuiCond_Always,
                          {0.5f, 0.5f});
  ImGui::SetNextWindowSize({660, 500});
  // The toolkit's own background and border are turned off because the theme's panel is painted by
  // hand below.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(frame.margin_left, frame.margin_top));
  ImGui::Begin("Preferences", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                   ImGuiWindowFlags_NoScrollWithMouse);
  // Begin has taken these values by now. They are popped straight away so that the children inside
  // do not inherit the missing border and the wide padding.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  w.window = {{at.x, at.y}, {at.x + size.x, at.y + size.y}};
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The shadow reaches outside the window, where the window's own clipping would cut it off. The
  // full-screen clip covers the shadow and the panel only, and the panel is painted second so that
  // it lies on top.
  dl->PushClipRectFullScreen();
  theme::paint(dl, theme::ShadowShape{w.window, frame.rounding, frame.shadow_offset, frame.shadow_blur,
                                      frame.shadow_spread, frame.shadow_color});
  theme::paint(dl, theme::RectShape{w.window, frame.rounding, frame.fill, frame.outline});
  dl->PopClipRect();

  // Header: the title on the left, the close button at the right end.
  theme::label({"Preferences", 20, p.strong});
  // The button is 34 wide, so starting it 34 before the content's right edge makes it end on that
  // edge.
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 34);
  ImGui::PushID("preferences_close");
  const bool close_clicked = theme::icon_button_sized(theme::icon_close, p.muted, 34).fancy_tooltip("Close (Esc)").clicked;
  ImGui::PopID();
  // The rule under the header.
  {
    const ImVec2 c = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    theme::paint(dl, theme::LineShape{{c.x, c.y}, {c.x + width, c.y}, {1, p.border}});
    space(1);
  }
  space(8);

  // The list is emptied and then filled by the controls as they draw, so it holds one frame's
  // positions. Recording is switched off after the page, so that controls drawn elsewhere do not
  // end up in it.
  w.drawn.clear();
  record_controls(&w.drawn);
  ImGui::BeginGroup();
  ImGui::BeginChild("##preferences_tabs", ImVec2(160, 0), false, ImGuiWindowFlags_NoBackground);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
  // The tabs come before the page is chosen, so a clicked tab shows its page in the same frame.
  for (std::uint8_t i = 0; i < kPageCount; ++i) {
    const auto page = static_cast<PreferencesPage>(i);
    if (tab_button(tab_label(page), w.page == i).clicked) w.page = i;
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
  ImGui::EndGroup();
  ImGui::SameLine(0, 6);
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine(0, 6);
  // One scrolled column per page, so each keeps its own scroll.
  const std::uint8_t shown = std::min<std::uint8_t>(w.page, kPageCount - 1);
  // The page number is held to the last page before it is used: a value of 200 shows the last page
  // and leaves w.page as it was.
  ImGui::PushID(shown);
  ImGui::BeginChild("##preferences_page", ImVec2(0, 0), false, ImGuiWindowFlags_NoBackground);
  ImGui::PushItemWidth(-1);
  draw_page(w, d, static_cast<PreferencesPage>(shown));
  ImGui::PopItemWidth();
  ImGui::EndChild();
  ImGui::PopID();
  // Ends the recording begun before the tabs, once the last control of the page has been drawn.
  record_controls(nullptr);
  ImGui::End();
  // The theme picked on the Display page, with the window's own style changes given back.
  if (const auto picked = std::exchange(w.picked_theme, std::nullopt)) theme::apply_style(f.imgui(), *picked);
  // Escape ends the learning of a pedal key without closing the window.
  const bool learning = std::exchange(w.learning_seen, d.board->learning_pedal) || d.board->learning_pedal;
  // An Escape that closed an open dropdown of the window closes nothing more, and one meant for a
  // window opened over this one leaves it open.
  const bool escape = theme::escape_pressed() && frame::frame_keyboard().keys_for(kWindowName);
  // The close button works during learning too, but Escape does not. If Escape has already
  // cancelled the learning earlier in this frame, learning_pedal is false while learning_seen
  // still holds the last frame's true, so the window stays. The next Escape then closes it.
  if (close_clicked || (!learning && escape)) close(d);
  // Asked for in the closing frame too, so that a further frame is drawn without the window.
  f.request_repaint();
}

namespace {

// Ctrl+, opens the window, not under a dialog and not again while it is open; the press is taken
// either way.
constexpr frame::commands::Row kKeys[] = {
    {frame::commands::Command::OpenPreferences,
     {frame::commands::cmd(platform::shell::Key::Comma)},
     1,
     TESSALINE_COMMAND_KEY "+,",
     frame::commands::gates::preferences_may_open,
     true,
     true},
};

}  // namespace

void install(PreferencesWindowState& w, const Deps& d, frame::Registry& slots) {
  slots.bind("preferences", d.host.get());
  // The name has to be the one the Escape test above asks the keyboard about, so both use
  // kWindowName. The check copies the pointer and counts a null one as closed.
  slots.window(kWindowName, frame::Modality::Modal, [open = d.open] { return open && *open; },
               frame::Blocks::Frame);
  slots.keys(kKeys);
  // The state is captured by reference and the dependencies by copy, so w has to outlive the
  // registry's use of these handlers.
  slots.fill("preferences", [&w, d](platform::shell::Frame& f) { render_preferences_window(w, d, f); });
  slots.handle(frame::commands::Command::OpenPreferences,
               [&w, d](const frame::commands::Queued&, platform::shell::Frame&) { open(w, d); });
}

}  // namespace client::preferences_window
