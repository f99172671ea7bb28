// The room's comments, as the page and the comments panel show them, with the private ones kept
// apart from the room's document, and the moderation of people (reports and blocks). Apart from
// the rooms' other steps (rooms.cpp), which follow the room's service, presenter and statuses.
// Each call is handed the rooms' state and what it reads of the others (rooms_inputs.hpp), and
// queues what it asks of them.
#include "client/src/rooms_frame/rooms.hpp"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/api/conventions.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/rooms_frame/rooms_inputs.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/rooms/comments_panel_view.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/tools/pins.hpp"

namespace client::rooms_frame {

cm::CommentPlace comment_place(RoomsState& r, const CommentsInputs& in) {
  cm::PrivateComments* store = in.room_code ? &r.private_comments[*in.room_code] : nullptr;
  return cm::CommentPlace{*in.doc, *in.written, store};
}

void moderation_step(RoomsState& r, const ::client::rooms::moderation::Account& account, platform::shell::Frame& f) {
  if (r.moderation && f.imgui()) {
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    const frame::KeyboardOwner& keys = frame::frame_keyboard();
    r.moderation->render_moderation_windows(account, {escape && keys.keys_for("Block"), escape && keys.keys_for("Report")},
                        ::client::rooms::moderation::WindowDrawers::imgui());
    if (r.moderation->state.window_open) f.request_repaint();
  }
}

void blocked_people_section(RoomsState& r, const ::client::rooms::moderation::Account& account) {
  if (r.moderation) r.moderation->blocked_people_section(account);
}

void write_comment(RoomsState& r, const CommentsInputs& in, const model::CommentData& comment, bool is_private,
                   const std::optional<cm::CommentSignSpec>& sign) {
  cm::write_comment(comment_place(r, in), comment, is_private, sign);
  cache_current_room_comments(r, in);
}

namespace {

// Whether the viewer may change the comment `id` as it is shown (one not shown is left to the
// store to refuse).
bool may_change_shown(RoomsState& r, const CommentsInputs& in, const std::string& id) {
  for (const auto& shown : cm::comments_to_show(comment_place(r, in), in.viewer))
    if (shown.comment.id == id && !cm::may_change(shown.comment, in.viewer)) return false;
  return true;
}

}  // namespace

bool edit_comment(RoomsState& r, const CommentsInputs& in, const std::string& id, std::string_view text,
                  bool is_private, const std::optional<cm::CommentSignSpec>& sign) {
  if (!may_change_shown(r, in, id)) return false;
  const bool done = cm::edit_comment(comment_place(r, in), id, text, is_private, sign);
  if (done) cache_current_room_comments(r, in);
  return done;
}

bool delete_comment(RoomsState& r, const CommentsInputs& in, const std::string& id) {
  if (!may_change_shown(r, in, id)) return false;
  const bool held = cm::remove_comment(comment_place(r, in), id);
  cache_current_room_comments(r, in);
  return held;
}

void comments_panel_body(RoomsState& r, const CommentsInputs& in, commands::Commands& out, float width, bool& open) {
  cm::CommentsPanel& panel = r.comments_panel;
  const cm::Viewer& me = in.viewer;
  // What the page shows (the document and, in a room, this client's private store), as the
  // panel's state reads it.
  cm::ShownForPanel shown_state = cm::shown_for_panel(shown_comments(r, in));
  cm::PanelView view;
  view.cards = panel.order(std::move(shown_state.comments));
  view.private_ids = shown_state.private_ids;
  view.viewer = me;
  view.offer_private = !api::trim_unicode(me.identity()).empty();
  view.dialog_has_keys = in.dialog_has_keys;
  const auto& account = in.account;
  view.offers_moderation = [&r, account](const std::string& author) {
    return r.moderation && r.moderation->offers_moderation(author, account);
  };
  // An edited or deleted comment no longer shown leaves the editor and the confirmation.
  auto shown = [&](const std::optional<std::string>& id) {
    return id && std::any_of(view.cards.begin(), view.cards.end(), [&](const auto& c) { return c.id == *id; });
  };
  if (panel.editing && !shown(panel.editing)) panel.editing.reset();
  if (panel.confirm_delete && !shown(panel.confirm_delete)) panel.confirm_delete.reset();
  const auto action = cm::render_comments_panel(panel, view, width, &r.comments_layout);
  if (!action) return;
  using K = cm::PanelAction::Kind;
  auto card = [&]() -> const model::CommentData* {
    for (const auto& c : view.cards)
      if (c.id == action->id) return &c;
    return nullptr;
  };
  // The change goes to the room now, and the local score's file is saved with the frame's others.
  auto changed = [&] {
    cache_current_room_comments(r, in);
    if (in.frame) in.frame->document_changed = true;
    out.push(commands::Command::SendDocumentChanges);
  };
  const model::CommentData* c = card();
  if (action->kind == K::Close) {
    open = false;
    return;
  }
  if (!c) return;
  switch (action->kind) {
    case K::Close: break;
    case K::GoTo: {
      (void)panel.go_to(*c);
      open = false;
      if (in.frame) in.frame->comment_focus = c->id;
      break;
    }
    case K::ToggleRead: panel.toggle_read(c->id); break;
    case K::StartEdit: panel.start_edit(*c, shown_state, me); break;
    case K::SaveEdit:
      if (panel.save_edit(comment_place(r, in), me)) changed();
      break;
    case K::CancelEdit: panel.cancel_edit(); break;
    case K::Report:
    case K::Block: {
      if (!r.moderation || !in.frame) break;
      namespace md = ::client::rooms::moderation;
      in.frame->moderation_kind = static_cast<std::uint8_t>(action->kind == K::Report ? md::ModerationClick::Report
                                                                                      : md::ModerationClick::Block);
      in.frame->moderation_target = app::frame::ModerationTarget{c->author, c->id, c->text, in.room_code.value_or(std::string())};
      break;
    }
    case K::Delete:
      if (panel.press_delete(*c, me) && in.frame) in.frame->comment_to_delete = c->id;
      break;
  }
}

std::vector<cm::ShownComment> shown_comments(RoomsState& r, const CommentsInputs& in) {
  return cm::comments_to_show(comment_place(r, in), in.viewer);
}

void cache_current_room_comments(RoomsState& r, const CommentsInputs& in) {
  // Until the room's document and the private comments of the cache are back, the cache stays.
  if (!in.room_code || in.room_code->empty() || r.private_restored_for != *in.room_code) return;
  std::vector<model::CommentData> list = cm::cached_list(comment_place(r, in), in.viewer);
  auto& kept = r.room_comments_cache[*in.room_code];
  if (kept == list) return;
  kept = list;
  history::cache_room_comments(*in.history, *in.room_code, std::move(list));
}

void room_document_arrived(RoomsState& r, const CommentsInputs& in) {
  if (!in.room_code || r.private_restored_for == *in.room_code) return;
  r.private_restored_for = *in.room_code;
  cm::PrivateComments& store = r.private_comments[*in.room_code];
  if (auto cached = r.room_comments_cache.find(*in.room_code); cached != r.room_comments_cache.end()) {
    cm::PrivateComments back = cm::private_from_cache(cached->second, *in.doc, in.viewer);
    for (auto& [id, c] : back.comments) store.comments.try_emplace(id, std::move(c));
  }
  cm::mirror_private(store, *in.written);
  cache_current_room_comments(r, in);
}

void take_private_comments(RoomsState& r, const CommentsInputs& in, const std::string& code,
                           cm::PrivateComments privates) {
  cm::PrivateComments& store = r.private_comments[code] = std::move(privates);
  r.private_restored_for = code;
  cm::mirror_private(store, *in.written);
}

void private_comments_home(RoomsState& r, const CommentsInputs& in) {
  if (!in.room_code) return;
  auto it = r.private_comments.find(*in.room_code);
  if (it == r.private_comments.end()) return;
  cm::restore_into_local(it->second, *in.doc, *in.written);
}

}  // namespace client::rooms_frame
