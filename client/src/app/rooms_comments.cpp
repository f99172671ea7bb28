// The room's comments, as the page and the comments panel show them, with the private ones kept
// apart from the room's document, and the moderation of people (reports and blocks). Apart from
// the rooms' other steps (rooms.cpp), which follow the room's service, presenter and statuses.
#include "client/src/app/rooms.hpp"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/api/conventions.hpp"
#include "client/src/api/identity.hpp"
#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/rooms/comments_panel_view.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/sync/annotation_document.hpp"

namespace client::app::rooms {

namespace {

cm::CommentPlace place_of(PdfViewerApp& app) { return comment_place(app); }

}  // namespace

// In a room the place gets this client's private store for the room's code, and the lookup makes
// an empty store the first time a code is seen. Outside a room the store is null and the document
// alone holds the comments. The document, the board and its tools are dereferenced unchecked, so
// they must exist before a call.
cm::CommentPlace comment_place(PdfViewerApp& app) {
  cm::PrivateComments* store = nullptr;
  if (const auto* r = room_of(app.mode)) store = &app.rooms->private_comments[r->code];
  return cm::CommentPlace{*app.annotations->doc, *app.board->tools->written, store};
}

cm::Viewer comment_viewer(const PdfViewerApp& app) {
  // Signed in, the account's name (the one its marks are written under); else the settings' name.
  std::optional<std::string> account_name;
  if (const api::Identity* id = account::identity(app)) account_name = id->roster_name();
  return cm::Viewer{std::move(account_name), history::username(*app.history), history::blocked_users(*app.history)};
}

::client::rooms::moderation::Account moderation_account(const PdfViewerApp& app) {
  ::client::rooms::moderation::Account a;
  if (const api::Identity* id = account::identity(app)) {
    a.signed_in = true;
    a.token = id->token;
    // An empty name is left unset rather than passed on as a name; signed out, the whole account
    // keeps its defaults.
    if (!id->username.empty()) a.username = id->username;
  }
  return a;
}

// The moderation windows need both the moderation object and a live ImGui frame, but the account
// sync at the end runs on every call. Escape is read without key repeat, so holding it down counts
// once.
void moderation_step(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  if (app.rooms->moderation && f.imgui()) {
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    app.rooms->moderation->frame(moderation_account(app), escape, ::client::rooms::moderation::WindowDrawers::imgui());
    if (app.rooms->moderation->state.window_open) f.request_repaint();
  }
  // After the moderation windows: the account's favourite tools and symbol overrides.
  account::sync_with_account(app);
}

void blocked_people_section(PdfViewerApp& app) {
  if (app.rooms->moderation) app.rooms->moderation->blocked_people_section(moderation_account(app));
}

void write_comment(PdfViewerApp& app, const model::CommentData& comment, bool is_private,
                   const std::optional<cm::CommentSignSpec>& sign) {
  cm::write_comment(place_of(app), comment, is_private, sign);
  cache_current_room_comments(app);
}

bool edit_comment(PdfViewerApp& app, const std::string& id, std::string_view text, bool is_private,
                  const std::optional<cm::CommentSignSpec>& sign) {
  const cm::Viewer me = comment_viewer(app);
  // The comment is looked up among those the viewer is shown, and one that may_change denies them
  // ends the call before anything is written.
  for (const auto& shown : cm::comments_to_show(place_of(app), me))
    if (shown.comment.id == id && !cm::may_change(shown.comment, me)) return false;
  const bool done = cm::edit_comment(place_of(app), id, text, is_private, sign);
  if (done) cache_current_room_comments(app);
  return done;
}

bool delete_comment(PdfViewerApp& app, const std::string& id) {
  const cm::Viewer me = comment_viewer(app);
  for (const auto& shown : cm::comments_to_show(place_of(app), me))
    if (shown.comment.id == id && !cm::may_change(shown.comment, me)) return false;
  const bool held = cm::remove_comment(place_of(app), id);
  // Run whatever the removal returned: an unchanged list is noticed there and costs no write.
  cache_current_room_comments(app);
  return held;
}

// One pass: gather the cards, let go of stale editor state, draw, then carry out at most one
// action the drawing returned. The action names its comment by id, which is looked up again among
// the cards just drawn.
void comments_panel_body(PdfViewerApp& app, float width, bool& open) {
  cm::CommentsPanel& panel = app.rooms->comments_panel;
  const cm::Viewer me = comment_viewer(app);
  // What the page shows (the document and, in a room, this client's private store), as the
  // panel's state reads it.
  cm::ShownForPanel shown_state = cm::shown_for_panel(shown_comments(app));
  cm::PanelView view;
  view.cards = panel.order(std::move(shown_state.comments));
  // Copied, because start_edit further down still reads shown_state.
  view.private_ids = shown_state.private_ids;
  view.viewer = me;
  // A name made only of blanks counts as no name, and then the private choice is not offered.
  view.offer_private = !api::trim_unicode(me.identity()).empty();
  const auto account = moderation_account(app);
  view.offers_moderation = [&app, account](const std::string& author) {
    return app.rooms->moderation && app.rooms->moderation->offers_moderation(author, account);
  };
  // An edited or deleted comment no longer shown leaves the editor and the confirmation.
  auto shown = [&](const std::optional<std::string>& id) {
    return id && std::any_of(view.cards.begin(), view.cards.end(), [&](const auto& c) { return c.id == *id; });
  };
  // Done before drawing, so that the panel is not drawn with an editor or a confirmation for a
  // card that is gone.
  if (panel.editing && !shown(panel.editing)) panel.editing.reset();
  if (panel.confirm_delete && !shown(panel.confirm_delete)) panel.confirm_delete.reset();
  const auto action = cm::render_comments_panel(panel, view, width, &app.rooms->comments_layout);
  if (!action) return;
  using K = cm::PanelAction::Kind;
  // The pointer leads into view.cards, which must stay unchanged until the action is done; it is
  // null for an id not among them.
  auto card = [&]() -> const model::CommentData* {
    for (const auto& c : view.cards)
      if (c.id == action->id) return &c;
    return nullptr;
  };
  // The change goes to the room now, and the local score's file is saved with the frame's others.
  auto changed = [&app] {
    cache_current_room_comments(app);
    if (app.board->frame) app.board->frame->document_changed = true;
    app.broadcast_crdt_update();
  };
  const model::CommentData* c = card();
  // Handled before a card is required, as closing concerns no comment.
  if (action->kind == K::Close) {
    open = false;
    return;
  }
  if (!c) return;
  switch (action->kind) {
    case K::Close: break;
    case K::GoTo: {
      const cm::PageJump jump = panel.go_to(*c);
      open = false;
      overlays::jump_to_comment(app, jump.page, jump.pos[0], jump.pos[1]);
      break;
    }
    case K::ToggleRead: panel.toggle_read(c->id); break;
    case K::StartEdit: panel.start_edit(*c, shown_state, me); break;
    case K::SaveEdit:
      if (panel.save_edit(comment_place(app), me)) changed();
      break;
    case K::CancelEdit: panel.cancel_edit(); break;
    case K::Report:
    case K::Block: {
      if (!app.rooms->moderation) break;
      const auto* r = room_of(app.mode);
      namespace md = ::client::rooms::moderation;
      // Outside a room the target carries an empty room code.
      const auto target = md::ReportTarget::comment(c->author, c->id, c->text, r ? r->code : std::string());
      app.rooms->moderation->apply_click(action->kind == K::Report ? md::ModerationClick::Report : md::ModerationClick::Block,
                                         target, account);
      break;
    }
    case K::Delete:
      // Only a press that reports true goes further. The card is the panel's own copy, so its id
      // can still be compared with the pins after the document has lost the comment.
      if (panel.press_delete(*c, comment_place(app), me)) {
        auto& pins = app.board->tools->page.pins;
        if (pins.popup == c->id) pins.popup.reset();
        if (pins.comment_editing == c->id) pins.comment_editing.reset();
        changed();
      }
      break;
  }
}

std::vector<cm::ShownComment> shown_comments(PdfViewerApp& app) {
  return cm::comments_to_show(place_of(app), comment_viewer(app));
}

void cache_current_room_comments(PdfViewerApp& app) {
  // Caching too early would replace the kept list with one still lacking comments: with five kept
  // and none loaded yet, an empty list would be stored over the five.
  const auto* r = room_of(app.mode);
  // Until the room's document and the private comments of the cache are back, the cache stays.
  if (!r || r->code.empty() || app.rooms->private_restored_for != r->code) return;
  std::vector<model::CommentData> list = cm::cached_list(place_of(app), comment_viewer(app));
  auto& kept = app.rooms->room_comments_cache[r->code];
  if (kept == list) return;
  kept = list;
  history::cache_room_comments(*app.history, r->code, std::move(list));
}

// Replaces whatever store the code had, then marks the room as restored, which also opens
// cache_current_room_comments for it. The mirror comes last, since it works from the store just
// filled.
void take_private_comments(PdfViewerApp& app, const std::string& code, cm::PrivateComments privates) {
  cm::PrivateComments& store = app.rooms->private_comments[code] = std::move(privates);
  app.rooms->private_restored_for = code;
  cm::mirror_private(store, *app.board->tools->written);
}

// Must run while app.mode still names the room, as the code is taken from it. The store is looked
// up with find, so a room without one is not given an empty one.
void private_comments_home(PdfViewerApp& app) {
  const auto* r = room_of(app.mode);
  if (!r) return;
  auto it = app.rooms->private_comments.find(r->code);
  if (it == app.rooms->private_comments.end()) return;
  cm::restore_into_local(it->second, *app.annotations->doc, *app.board->tools->written);
}

}  // namespace client::app::rooms
