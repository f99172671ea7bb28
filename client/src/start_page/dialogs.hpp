#pragma once
// The start page's modal questions and layout helpers: deleting (or forgetting) a room, where a
// new room's score comes from, the people strip's collapsed count, and the two-column band whose
// columns end on one line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/controls.hpp"

namespace client::start_page {

enum class DeleteRoomAnswer { None, Delete, NeverMind };
struct DeleteLayout {
  theme::Rect remove, never_mind, title_rect;
  std::string title, body;
};
// `for_everyone`: the user hosts the room and is signed in, so it is deleted on the server;
// otherwise it is forgotten on this device, and the body says whether the user is signed out.
DeleteRoomAnswer render_delete_room_confirm(std::string_view room_label, bool for_everyone,
                                            DeleteLayout* layout = nullptr, bool signed_in = true);
std::string delete_room_body(bool for_everyone, bool signed_in);

// 255 nothing chosen; 0 pick from the library; 1 browse for a PDF; 2 not now (also Escape).
inline constexpr std::uint8_t kPromptOpen = 255, kPromptLibrary = 0, kPromptBrowse = 1, kPromptNotNow = 2;
struct PromptLayout {
  theme::Rect title, library, browse, not_now;
  bool library_enabled = false;
  std::string library_subtitle;
};
std::uint8_t render_create_room_prompt(bool library_has_scores, PromptLayout* layout = nullptr);

// People shown in a collapsed strip, and its toggle's label ("+N", "−" or none).
inline constexpr std::size_t kStripCollapsed = 11;
std::size_t people_hidden(std::size_t count, bool expanded);
std::optional<std::string> strip_toggle_label(std::size_t count, bool expanded);

// The band's memory: natural heights measured last frame. `pads` gives this frame's bottom
// paddings; `measured` takes this frame's heights (padding included) and says whether they
// changed by more than half a point, so one more frame is needed.
struct Band {
  float left = 0, right = 0;
  std::pair<float, float> pads() const;
  bool measured(float left_with_pad, float right_with_pad);
};

}  // namespace client::start_page
