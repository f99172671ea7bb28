// The question before erasing other people's marks, over the eraser's marks waiting for it, and
// what the room lets this user change. Apart from the other dialogs: only these need the board's
// tools and the room's session.
#include "client/src/app/modals_parts.hpp"
#include "client/src/app/modals_state.hpp"

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/history/history_calls.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"

namespace client::app::modals {

namespace mr = modal_router;

// The question before erasing other people's marks: raised once the eraser's press is over (no
// pointer button down), Escape or "Cancel" forgets the marks, "Erase" removes those still there
// in one transaction. The room hears of it through the frame's own sending of the document's
// changes since it last sent, so only what changed goes out, and nothing when nothing was removed.
void draw_owner_erase(PdfViewerApp& app) {
  tools::OwnerErase& q = app.board->tools->owner_erase;
  if (!q.open) {
    if (q.pending.empty() || ImGui::IsAnyMouseDown()) return;
    q.open = true;
    q.ticked = false;
  }
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    tools::cancel_owner_erase(q);
    return;
  }
  const mr::OwnerEraseAnswer answer = mr::render_owner_erase(q.title(), q.ticked, &app.modals->erase_buttons);
  if (answer == mr::OwnerEraseAnswer::None) return;
  if (answer == mr::OwnerEraseAnswer::Cancel) {
    tools::cancel_owner_erase(q);
    return;
  }
  const auto* room = std::get_if<mode::Room>(&app.mode);
  (void)mr::mute_erase_question(history::erase_warning_muted_rooms(*app.history),
                                room ? mr::ModeKind::Room : mr::ModeKind::LocalDocument, room ? room->code : "",
                                q.ticked);
  history::save(*app.history);
  q.ticked = false;  // the muting is done above, with the settings
  if (!app.annotations->doc) {
    tools::cancel_owner_erase(q);
    return;
  }
  BoardTools& t = *app.board->tools;
  tools::EraseTarget target{*app.annotations->doc, *t.written};
  target.cache = t.hits.get();
  target.forget_erased = [&app](const tools::SelectedItem& gone) { forget_erased(app, gone); };
  target.comments_changed = [&app] { rooms::cache_current_room_comments(app); };
  const std::size_t removed = tools::confirm_owner_erase(q, target, {});
  if (removed > 0 && app.board->frame) app.board->frame->document_changed = true;
}

void owner_erase_dialogs(const PdfViewerApp& app, mr::OpenDialogs& d) {
  if (app.board && app.board->tools)
    d.owner_erase = !app.board->tools->owner_erase.pending.empty() || app.board->tools->owner_erase.open;
}

bool may_edit_score(const PdfViewerApp& app) {
  return !(std::holds_alternative<mode::Room>(app.mode) && app.room && sync::read_only(*app.room));
}

bool owner_erase_open(const PdfViewerApp& app) { return app.board && app.board->tools && app.board->tools->owner_erase.open; }

}  // namespace client::app::modals
