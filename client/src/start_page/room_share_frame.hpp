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
#include "imgui_internal.h"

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

// How far the line can reach in the widest window, in the window's local coordinates: where a row
// that runs on wraps, whatever width the window has now.
inline float widest_right_local() { return kRoomWindowMaxWidth - ImGui::GetCurrentWindow()->WindowPadding.x; }

// The right end of the last item, in the window's local coordinates.
inline float item_right_local() { return ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetScrollX(); }

// The window's content reaches at least `local_x` (the window's local coordinates).
inline void reach(float local_x) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  w->DC.CursorMaxPos.x = std::max(w->DC.CursorMaxPos.x, w->Pos.x - w->Scroll.x + local_x);
}

// An item laid out against the line's right end, or stretched to it, takes the width the window
// has from its last frame. The window fits its content, so such an item must not count its own
// reach, or a window once wide could never narrow: it is drawn while one of these lives, which
// gives the window's measure back as it was and then counts only what `needs` said the line must
// reach (the window's local coordinates).
class AgainstRightEnd {
 public:
  AgainstRightEnd() : window_(ImGui::GetCurrentWindow()), max_x_(window_->DC.CursorMaxPos.x) {}
  ~AgainstRightEnd() {
    window_->DC.CursorMaxPos.x = max_x_;
    if (need_) reach(*need_);
  }
  AgainstRightEnd(const AgainstRightEnd&) = delete;
  AgainstRightEnd& operator=(const AgainstRightEnd&) = delete;
  void needs(float local_x) { need_ = std::max(need_.value_or(local_x), local_x); }

 private:
  ImGuiWindow* window_;
  float max_x_;
  std::optional<float> need_;
};

// The theme's checkbox, its label wrapped where the widest window's line ends (not where this
// frame's window ends), so that a long label widens the window up to its greatest width.
inline theme::Response checkbox(bool& on, const theme::StyledText& label) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const float region = w->ContentRegionRect.Max.x;
  w->ContentRegionRect.Max.x = w->Pos.x - w->Scroll.x + widest_right_local();
  theme::Response r = theme::fancy_checkbox(on, label);
  w->ContentRegionRect.Max.x = region;
  return r;
}

// A rule across the window, as wide as the rest of the content makes it.
inline void full_rule() {
  AgainstRightEnd keep;
  theme::rule();
}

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
    const float width = std::min(kFieldWidth, std::max(widest_right_local() - ImGui::GetCursorPosX(), 120.0f));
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
