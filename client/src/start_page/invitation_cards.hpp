#pragma once
// How a pending invitation reads and answers, on the start page's list and in the banner that
// announces a new one: its sentence, the "Join" button's colours by theme, and the two widgets,
// each returning the user's answer (invitation_cards.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/api/account.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/controls.hpp"

namespace client::start_page {

enum class InvitationAction : std::uint8_t { Accept, Decline, Hide };

struct InvitationAnswer {
  InvitationAction action;
  std::int64_t id = 0;
};

// "{from} invited you to {room}" on the list, "... to join room {room}" in the banner and the
// notification; a room name blank once trimmed reads "a room".
std::string invitation_sentence(const api::PendingInvitation& inv, bool banner);

// The framed "Join" button's fill, text and outline in a theme.
theme::ChipStyle join_style(theme::AppTheme theme);

// Where the last frame drew each card's buttons (for pointer scripts).
struct InvitationRects {
  std::int64_t id = 0;
  theme::Rect accept, decline;
};

// One card per invitation, in order; none is drawn for an empty list.
std::optional<InvitationAnswer> render_invitations(const std::vector<api::PendingInvitation>& list,
                                                   std::vector<InvitationRects>* drawn = nullptr);

struct BannerRects {
  theme::Rect window, accept, decline, hide;
};
// The banner at the window's top-right corner for one invitation.
std::optional<InvitationAction> render_invitation_banner(const api::PendingInvitation& inv, BannerRects* drawn = nullptr);

}  // namespace client::start_page
