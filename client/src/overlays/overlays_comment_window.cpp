#include "client/src/overlays/overlays_comment_window.hpp"
#include "client/src/overlays/overlays_state.hpp"

#include <imgui.h>

#include <algorithm>

#include "client/src/canvas/overlays/comment_window.hpp"
#include "client/src/sync/moderation.hpp"
#include "client/src/tools/pins.hpp"
#include "shared/src/markup_access/markup_access.hpp"

namespace client::overlays::comment_window {

namespace ov = canvas::overlays;
using theme::Vec2;

void show_window(OverlaysState& o, const OverlaysCommentWindowInputs& in, tools::PinState& pins,
                 const model::CommentData& c, Vec2 at) {
  const std::string& me = in.me;
  ov::CommentWindowFacts facts;
  facts.comment = &c;
  facts.is_private = o.comments.private_ids.contains(c.id);
  // Own as every mark is: a name that is not blank, equal to the author byte for byte.
  facts.own = shared::markup_access::is_own(c.author, me);
  facts.delete_armed = o.delete_armed == c.id;
  if (auto k = o.comments.sign_kinds.find(c.id); k != o.comments.sign_kinds.end() && k->second != 0)
    facts.sign_kind = k->second;
  if (auto t = o.comments.sign_captions.find(c.id); t != o.comments.sign_captions.end()) facts.sign_caption = t->second;
  // The list keeps names as the block list normalises them.
  facts.author_blocked = in.blocked && ::client::sync::moderation::is_blocked(*in.blocked, c.author);
  facts.screen_height = ImGui::GetIO().DisplaySize.y;
  namespace md = ::client::rooms::moderation;
  const md::Account& account = in.account;
  facts.offers_moderation = !facts.own && in.moderation && in.moderation->offers_moderation(c.author, account);
  o.window = ShownCommentWindow{c.id, c.text, at};
  // Report and Block on someone else's comment go to the room's moderation, as from the panel.
  std::optional<ov::ModerationChoice> moderation;
  const ov::CommentWindowAnswer a = ov::show_comment_window(at, facts, [&moderation](bool is_blocked) {
    moderation = ov::moderation_buttons(is_blocked);
    return moderation.has_value();
  });
  // Closed with its close button: the comment is no longer open, and nothing of it stays armed.
  if (a.closed) {
    pins.popup.reset();
    o.delete_armed.reset();
  }
  if (in.slots == nullptr) return;
  ov::ActionSlots& slots = *in.slots;
  if (moderation && in.moderation) {
    const md::ModerationClick click = *moderation == ov::ModerationChoice::Report  ? md::ModerationClick::Report
                                      : *moderation == ov::ModerationChoice::Block ? md::ModerationClick::Block
                                                                                   : md::ModerationClick::Unblock;
    slots.moderation = ov::ModerationRequest{
        static_cast<std::uint8_t>(click),
        ::client::sync::moderation::ReportTarget::comment(c.author, c.id, c.text, in.room_code.value_or(std::string()))};
  }
  if (a.edit && facts.own) slots.comment_edit = c;
  if (a.arm_delete && facts.own) slots.arm = c.id;
  if (a.confirm_delete && facts.own) slots.to_delete = c.id;
}

void open_editor(OverlaysState& o, const model::CommentData& c) {
  o.composer.editing_id = c.id;
  o.composer.editing_page = c.page_index;
  o.composer.buffer = c.text;
  o.composer.private_flag = o.comments.private_ids.contains(c.id);
  const auto sign = o.comments.signs.find(c.id);
  o.composer.sign = shared::comment_sign::CommentSignDraft::from(
      sign == o.comments.signs.end() ? std::nullopt : std::optional(sign->second));
}

}  // namespace client::overlays::comment_window
