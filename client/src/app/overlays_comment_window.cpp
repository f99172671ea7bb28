/*
 * Shows the open comment's window for one frame and carries out what the user chose in it. Facts
 * about the comment are gathered first, the window is drawn from them, and its answer is then
 * applied to moderation, the composer or the comment itself. Privacy and sign details come from
 * the maps that prepare refills, so prepare has to run earlier in the frame.
 */
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_parts.hpp"
#include "client/src/app/overlays_state.hpp"

#include <imgui.h>

#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/canvas/overlays/comment_window.hpp"
#include "client/src/rooms/moderation_actions.hpp"

namespace client::app::overlays {

namespace ov = canvas::overlays;
using theme::Rect;
using theme::Vec2;
using namespace parts;

namespace parts {

void show_window(PdfViewerApp& app, const model::CommentData& c, Vec2 at) {
  OverlaysState& o = state(app);
  tools::PinState& pins = app.board->tools->page.pins;
  const std::string me = app.local_participant_name();
  ov::CommentWindowFacts facts;
  facts.comment = &c;
  facts.is_private = o.comments.private_ids.contains(c.id);
  // An empty local name owns nothing, so a comment with an empty author is not taken for the
  // user's own.
  facts.own = !me.empty() && c.author == me;
  facts.delete_armed = o.delete_armed;
  // Kind 0 counts as no sign, so sign_kind stays unset.
  if (auto k = o.comments.sign_kinds.find(c.id); k != o.comments.sign_kinds.end() && k->second != 0)
    facts.sign_kind = k->second;
  if (auto t = o.comments.sign_captions.find(c.id); t != o.comments.sign_captions.end()) facts.sign_caption = t->second;
  facts.author_blocked = blocked(app, c.author);
  facts.screen_height = ImGui::GetIO().DisplaySize.y;
  namespace md = ::client::rooms::moderation;
  const md::Account account = rooms::moderation_account(app);
  facts.offers_moderation =
      !facts.own && app.rooms->moderation && app.rooms->moderation->offers_moderation(c.author, account);
  o.window = ShownCommentWindow{c.id, c.text, at};
  // Report and Block on someone else's comment go to the room's moderation, as from the panel.
  std::optional<ov::ModerationChoice> moderation;
  // The callback only records the choice; it is applied once the window call has returned.
  const ov::CommentWindowAnswer a = ov::show_comment_window(at, facts, [&moderation](bool is_blocked) {
    moderation = ov::moderation_buttons(is_blocked);
    return moderation.has_value();
  });
  if (moderation && app.rooms->moderation) {
    const mode::Room* room = room_of(app);
    const auto target = md::ReportTarget::comment(c.author, c.id, c.text, room ? room->code : std::string());
    const md::ModerationClick click = *moderation == ov::ModerationChoice::Report  ? md::ModerationClick::Report
                                      : *moderation == ov::ModerationChoice::Block ? md::ModerationClick::Block
                                                                                   : md::ModerationClick::Unblock;
    app.rooms->moderation->apply_click(click, target, account);
  }
  if (a.edit && facts.own) {
    o.composer.editing_id = c.id;
    o.composer.buffer = c.text;
    o.composer.private_flag = facts.is_private;
    // Cleared first so that no sign from an earlier edit carries over to a comment without one.
    o.composer.sign = {};
    if (facts.sign_kind) o.composer.sign.kind = *facts.sign_kind;
    pins.popup.reset();
  }
  // The window was drawn with the earlier value, so the armed state shows from the next frame.
  if (a.arm_delete) o.delete_armed = true;
  if (a.confirm_delete && facts.own) {
    // The board is told of a change only when the deletion succeeded, but the window closes either
    // way.
    if (rooms::delete_comment(app, c.id)) mark_changed(app);
    pins.popup.reset();
    o.delete_armed = false;
  }
  if (a.closed) {
    pins.popup.reset();
    o.delete_armed = false;
  }
}

}  // namespace parts

}  // namespace client::app::overlays
