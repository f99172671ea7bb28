#pragma once
// What the room-share window's sections share while they are drawn: the frame that carries the
// view, the state, the layout and the action chosen, and the few measures and helpers they all
// use. Only the window's files include it (room_share*.cpp).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/start_page/room_share.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/toolkit_bridge.hpp"
#include "imgui.h"

namespace client::start_page::share_frame {

namespace th = ::client::theme;

inline constexpr float kFieldWidth = 420;

using theme::last_rect;

inline const th::Tokens& tok() { return th::tokens_for(th::active_theme()); }

inline void space(float h) { th::extra_gap(h); }

inline float text_width(std::string_view s, float size, th::Family family = th::Family::Proportional) {
  return th::measure_text(s, size, family).x;
}

// How far the current line can reach, in the window's local coordinates.
inline float right_edge_local() { return ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x; }

struct Frame {
  const RoomShareView& view;
  RoomShareState& state;
  QrTextures* qr;
  RoomShareLayout& layout;
  std::optional<RoomShareAction> action;

  theme::Response text(const std::string& s, float size, th::Color32 colour, th::Family family = th::Family::Proportional) {
    layout.texts.push_back(s);
    return theme::label(theme::StyledText{s, size, colour, family});
  }
  void eyebrow(const std::string& s) {
    layout.texts.push_back(s);
    theme::eyebrow(s);
  }
  // A text button without a frame.
  bool text_button(const std::string& label, float size, th::Color32 colour, theme::Rect& where,
                   th::Vec2 padding = {2, 2}) {
    theme::ButtonSpec b{theme::StyledText{label, size, colour}, th::kTransparent, th::kTransparent, 0, 0};
    b.padding = padding;
    theme::Response r = theme::add(b);
    where = r.rect;
    layout.texts.push_back(label);
    return r.clicked;
  }
  bool compact(const std::string& label, theme::Rect& where, bool enabled = true) {
    ImGui::BeginDisabled(!enabled);
    theme::Response r = theme::secondary_compact(label);
    ImGui::EndDisabled();
    where = r.rect;
    layout.texts.push_back(label);
    return r.clicked && enabled;
  }
  theme::Response field(const char* id, const std::string& hint, std::string& value, theme::Rect& where) {
    const float width = std::min(kFieldWidth, std::max(ImGui::GetContentRegionAvail().x, 120.0f));
    theme::Response r = theme::sized_field(theme::FontId{13, th::Family::Proportional}, theme::FieldEditor{id, value, hint}, theme::style_fields, width, 32, 12);
    where = r.rect;
    return r;
  }
  void qr_code(const std::string& text, float size, std::optional<theme::Rect>& where) {
    if (!qr) return;
    auto tex = qr->use(text);
    if (!tex) return;
    // The code fitted to its square with rounded corners.
    ImGui::Dummy({size, size});
    where = last_rect();
    ImGui::GetWindowDrawList()->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(*tex)),
                                                {where->min.x, where->min.y}, {where->max.x, where->max.y}, {0, 0},
                                                {1, 1}, IM_COL32_WHITE, 6);
  }
};

// The hosted workshops' cards, whose groups and students can be picked for invitations.
void workshops_block(Frame& f);

// Text buttons placed from the right edge of the line, the first one rightmost.
struct RightButton {
  std::string label;
  th::Color32 colour;
  theme::Rect* where;
  std::function<void()> on_click;
};
void right_buttons(Frame& f, const std::vector<RightButton>& buttons, float size, th::Vec2 padding, float spacing,
                   float right_local);
// The people in the room, in a well.
void people_frame(Frame& f, const std::vector<std::string>& names);

// The "Invite people" section: in the set-up form (`compose`) it says who will be invited when the
// room is shared, inside a room it sends the invitations.
void invite_picker(Frame& f, bool compose);
// The set-up form's body: the room's name, its code's access and the invitations.
void compose_body(Frame& f);

}  // namespace client::start_page::share_frame
