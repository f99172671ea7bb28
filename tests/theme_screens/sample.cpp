/*
 * Lays out one window over the whole display and draws the theme's widgets in it, as three child
 * columns side by side under a menu bar. It expects an ImGui frame to be open already and the
 * theme to be applied. What must last between frames lives in the caller's SampleState, while
 * colours and the active theme are read afresh on each call. Shapes drawn by hand are gathered in
 * a list and painted over space that a Dummy has reserved in the layout.
 */
#include "tests/theme_screens/sample.hpp"

#include "imgui.h"

#include "client/src/bidi/bidi.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"

namespace client::theme {

void sample_screen(SampleState& s) {
  const ImGuiIO& io = ImGui::GetIO();
  Tokens t = tokens();
  AppTheme th = active_theme();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  // Begin paints the window background, so the colour has to be pushed before it and can be popped
  // straight after, before it reaches other windows.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, to_toolkit(t.background));
  ImGui::Begin("sample", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_MenuBar);
  ImGui::PopStyleColor();
  theme::wood_panel_here({{0, 0}, {io.DisplaySize.x, io.DisplaySize.y}}, {1.4f, false, false, false});
  // Menu bar with the seven menus.
  if (ImGui::BeginMenuBar()) {
    theme::menu_bar_style();
    // The menus share one sample entry. end_bar_menu belongs inside the if, since it closes only a
    // menu that begin_bar_menu reported open.
    for (const char* m : {"File", "Edit", "View", "Tools", "Navigation", "Collaboration", "Help"}) {
      if (theme::begin_bar_menu(m)) {
        theme::add_menu_item({.label = "Open\u2026", .shortcut = "Ctrl+O"});
        theme::end_bar_menu();
      }
    }
    theme::pop_menu_bar_style();
    ImGui::EndMenuBar();
  }
  // Holds 40 pixels back from the columns for window padding and the gaps between them: a 1280
  // wide display gives (1280 - 40) / 3, about 413 each.
  const float col_w = (io.DisplaySize.x - 40) / 3;
  // Column 1: text styles, buttons, fields.
  ImGui::BeginChild("col1", ImVec2(col_w, 0), false, ImGuiWindowFlags_NoBackground);
  theme::entrance(0, [&] {
    theme::title("Tessaline", 32);
    theme::section_eyebrow("Recent scores");
    theme::caption("Caption: 12 points, muted");
    theme::label(theme::hint("A hint at 15 points"));
    theme::label(theme::library_hint("A library hint in the serif face"));
    // Mixes music signs, emoji, Chinese, Japanese and Korean in one string, so a glyph the loaded
    // fonts lack shows up in the picture.
    theme::label(
        {"Music \U0001D11E \U0001D15E \u266F  Emoji \U0001F3B5\U0001F600  \u4E2D\u6587 \u65E5\u672C\u8A9E "
         "\uD55C\uAD6D\uC5B4",
         18, t.text});
    theme::paint_truncated(
        {"A title far too long for the width it is given, so it ends with an ellipsis somewhere", 13, t.text},
        theme::Sense::Hover);
  });
  ImGui::Dummy(ImVec2(0, 4));
  theme::primary_large("Create room").fancy_tooltip("Starts a room from this score");
  ImGui::SameLine();
  theme::primary_small("Save");
  ImGui::SameLine();
  theme::secondary_compact("Cancel");
  // The chip draws the state it is handed and only reports the click; flipping the flag here
  // changes its look from the next frame.
  if (theme::toggle_chip("Practice", s.chip_on).clicked) s.chip_on = !s.chip_on;
  ImGui::SameLine();
  theme::toggle_chip_sized("Off", false, 80);
  ImGui::SameLine();
  theme::add(theme::chip("Chip", {t.surface_alt, t.text, t.border, 13}));
  theme::add(theme::skinned("Skinned button", {t.accent, t.on_accent, t.accent_bright, 15}));
  ImGui::SameLine();
  theme::count_badge_tinted("12", t.accent);
  ImGui::SameLine();
  theme::keycap("Ctrl+K");
  theme::provider_button(std::nullopt, "Continue with Google", theme::google_provider_style());
  theme::provider_button(std::nullopt, "Sign in with Apple", theme::apple_provider_style());
  theme::fancy_checkbox(s.flag_a, {"Show printed fingerings", 13, t.text});
  theme::fancy_checkbox(s.flag_b, {"Hidden bars", 13, t.text});
  theme::field_with_icon_bidi("search", s.search, theme::hint("Search rooms"), icon_lens, col_w - 10);
  theme::library_field_with_icon_bidi("lib_search", s.library_search, theme::library_hint("Search the library"), icon_lens,
                               col_w - 10);
  theme::sized_field(theme::FontId{15, Family::Proportional}, theme::FieldEditor{"name", s.name, "Your name"}, theme::style_fields, col_w - 10, 40, 12);
  theme::library_field_multiline(3, theme::FieldEditor{"notes", s.notes}, col_w - 10);
  ImGui::EndChild();
  ImGui::SameLine();
  // Column 2: dropdowns, colour, cards, wells, ornaments, icons.
  ImGui::BeginChild("col2", ImVec2(col_w, 0), false, ImGuiWindowFlags_NoBackground);
  // The value is optional so that "Any rating" can be a real choice holding nullopt, distinct from
  // every star count.
  std::vector<theme::DropdownItem<std::optional<uint8_t>>> ratings = {
      theme::DropdownItem<std::optional<uint8_t>>::Choice("Any rating", std::nullopt),
      theme::DropdownItem<std::optional<uint8_t>>::Header("Stars")};
  // The label repeats the star k times: k = 3 gives "***" with value 3, which is the state's
  // initial rating.
  for (uint8_t k = 1; k <= 5; ++k)
    ratings.push_back(theme::DropdownItem<std::optional<uint8_t>>::Choice(std::string(k, '*'), k));
  // The id must come from the same name as the dropdown call below, or the wrong list would be
  // opened. It is set again on every call while open_dropdown holds, so the list shows without a
  // click.
  uint32_t rid = theme::dropdown_id("library_min_rating");
  if (s.open_dropdown) theme::set_open_popup(rid);
  const ImVec2 dd_pos = ImGui::GetCursorScreenPos();
  theme::dropdown("library_min_rating", std::optional<std::string_view>("Rating"), s.rating, ratings, 0);
  ImGui::SameLine();
  std::vector<theme::DropdownItem<int>> sorts = {theme::DropdownItem<int>::Choice("Title", 0),
                                          theme::DropdownItem<int>::Choice("Recently opened", 1)};
  theme::dropdown("library_sort", std::optional<std::string_view>("Sort"), s.sort, sorts, 0);
  ImGui::SameLine();
  theme::color_picker_button("any_colour", s.colour, theme::AlphaMode::Editable);
  (void)dd_pos;
  theme::card("hero", [&] {
    theme::title("Join a room", 20);
    theme::string_divider();
    theme::caption("Enter the code your teacher gave you.");
  });
  theme::well_row_grained(std::string("student"), true, [&] {
    // The position is read before Dummy moves the cursor on. The monogram is centred at 20, 20
    // with size 19, which keeps it inside the reserved 40 by 40 square.
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(40, 40));
    theme::Shapes face;
    paint_monogram(face, {p.x + 20, p.y + 20}, 19, monogram_initials(s.name), t.accent, true, t);
    theme::paint_here(face);
    ImGui::SameLine();
    theme::label({s.name, 15, t.text});
  });
  theme::well_row_grained(std::string("library_room"), false, [&] { theme::label({"Room AB12 \u2014 3 people", 13, t.text_muted}); });
  {
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(col_w, 80));
    theme::Shapes ornaments;
    rosette_for(ornaments, th, {p.x + 40, p.y + 40}, 34, 1.0f);
    paint_score_sheet(ornaments, {{p.x + 90, p.y + 20}, {p.x + 130, p.y + 60}}, t);
    // The inlays sit 22 pixels apart, from x offset 160 to 160 + 22 * 4 = 248.
    for (std::size_t i = 0; i < 5; ++i) fret_inlay(ornaments, i, {p.x + 160 + 22.0f * i, p.y + 40});
    theme::paint_here(ornaments);
  }
  // The 47 painted icons.
  int k = 0;
  for (const auto& ic : all_icons()) {
    // Starts a new row at every tenth icon: k = 0 and k = 10 skip SameLine. A full row takes 10 *
    // 30 + 9 * 4 = 336 pixels.
    if (k % 10 != 0) ImGui::SameLine(0, 4);
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(30, 30));
    theme::paint_icon(ic.painter, {{p.x + 4, p.y + 4}, {p.x + 26, p.y + 26}}, t.text);
    ++k;
  }
  theme::icon_button_sized(icon_close, t.text_muted, 34);
  ImGui::SameLine();
  theme::icon_button_sized(icon_gear, t.text_muted, 28);
  ImGui::EndChild();
  ImGui::SameLine();
  // Column 3: theme picker, comments, composer.
  ImGui::BeginChild("col3", ImVec2(col_w, 0), false, ImGuiWindowFlags_NoBackground);
  // A pick takes effect in the middle of the frame: the first two columns are already drawn with
  // the old colours, and t and th keep their old values until the next call.
  if (auto pick = theme::theme_picker_row(th)) apply_style(ImGui::GetCurrentContext(), *pick);
  theme::card("comment", [&] {
    markdown::render(s.comment);
    // Right-to-left samples: Hebrew with a bold word, then Arabic as a numbered list item, so
    // markup and text direction are exercised together.
    markdown::render(
        "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD **\u05D7\u05D6\u05E7**\n1. \u0633\u0644\u0627\u0645 "
        "\u0628\u0644\u0627");
  });
  markdown::render_comment_composer_with_sign("composer", s.comment, &s.sign, &s.private_note, "Add a comment...", col_w - 30);
  ImGui::EndChild();
  // ImGui wants End and EndChild called whatever Begin and BeginChild returned, which is why those
  // results are not tested here.
  ImGui::End();
}

}  // namespace client::theme
