#pragma once
// What the start page's sections share while they are drawn: the frame that carries the view, the
// layout and the action chosen, and the cards and lists drawn in files of their own
// (start_page_cards.cpp, start_page_lists.cpp). Only the start page's files include it.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/start_page/start_page.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/base_controls.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "imgui.h"

namespace client::start_page::page_frame {

using theme::last_rect;

struct Frame {
  const StartView& view;
  StartLayout& layout;
  std::optional<DashboardAction> action;
  void text(const std::string& s) {
    ImGui::TextUnformatted(s.c_str());
    layout.texts.push_back(s);
  }
  void wrapped(const std::string& s) {
    ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(s.c_str());
    ImGui::PopTextWrapPos();
    layout.texts.push_back(s);
  }
  // A button that records its rectangle; a later control's action replaces an earlier one's.
  bool button(const std::string& label, theme::Rect& where, bool enabled = true) {
    return button(label.c_str(), where, enabled);
  }
  // One of the page's chips in the theme's dashboard chip look, at least `min` in size.
  bool chip(std::string_view label, theme::Rect& where, theme::Vec2 min = {0, 34}, std::string_view tip = {}) {
    theme::ButtonSpec b = theme::chip(label, dashboard_chip_style(theme::active_theme()));
    b.min_size = {std::max(b.min_size.x, min.x), std::max(b.min_size.y, min.y)};
    theme::Response r = theme::add(b);
    if (!tip.empty()) r.fancy_tooltip(tip);
    where = r.rect;
    return r.clicked;
  }
  bool button(const char* label, theme::Rect& where, bool enabled = true) {
    ImGui::BeginDisabled(!enabled);
    bool clicked = ::client::theme::button(label);
    ImGui::EndDisabled();
    where = last_rect();
    return clicked && enabled;
  }
};

// The invitations waiting for an answer, joining by code or creating a room, and the people strip.
void invitations_card(Frame& f, float pad = 0);
void join_card(Frame& f, float pad = 0);
void recent_people(Frame& f, float pad = 0);
void recent_files(Frame& f);
void rooms_list(Frame& f, const RoomsListView& v);
void library_card(Frame& f);
void own_rooms_list(Frame& f);
void undo_strip(Frame& f);

}  // namespace client::start_page::page_frame
