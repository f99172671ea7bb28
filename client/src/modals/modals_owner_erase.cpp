// The question before erasing other people's marks, over the eraser's marks waiting for it. Apart
// from the other dialogs: only this one needs the board's tools.
#include "client/src/modals/modals_parts.hpp"
#include "client/src/modals/modals_state.hpp"

#include <imgui.h>

#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/tools/access.hpp"

namespace client::modals {

namespace mr = modal_router;

// The question before erasing other people's marks: raised once the eraser's press is over (no
// pointer button down), Escape or "Cancel" forgets the marks, "Erase" removes those still there
// in one transaction. When marks were removed, a room whose connection is up is sent the whole
// document (marks_changed), so that every peer holds all of it; nothing goes out when nothing was
// removed.
void render_owner_erase_prompt(ModalsState& m, const OwnerEraseInputs& in, const OwnerEraseCalls& calls) {
  if (!in.question) return;
  tools::OwnerErase& q = *in.question;
  if (!q.owner_erase_prompt) {
    if (q.pending_owner_erase.empty() || ImGui::IsAnyMouseDown()) return;
    q.owner_erase_prompt = true;
    q.owner_erase_remember = false;
  }
  if (frame::escape_for("Erase others' marks")) {
    tools::cancel_owner_erase(q);
    return;
  }
  const mr::OwnerEraseAnswer answer = mr::render_owner_erase(q.title(), q.owner_erase_remember, &m.erase_buttons);
  if (answer == mr::OwnerEraseAnswer::None) return;
  if (answer == mr::OwnerEraseAnswer::Cancel) {
    tools::cancel_owner_erase(q);
    return;
  }
  // A ticked box in a room lists the room once; the settings are saved on every "Erase", ticked
  // or not, in a room or not.
  (void)mr::mute_erase_question(*in.muted_rooms, in.room_code ? mr::ModeKind::Room : mr::ModeKind::LocalDocument,
                                in.room_code.value_or(""), q.owner_erase_remember);
  calls.save_settings();
  q.owner_erase_remember = false;  // the muting is done above, with the settings
  if (!in.doc || !in.written) {
    tools::cancel_owner_erase(q);
    return;
  }
  const canvas::hit_test::Searcher hits;
  tools::EraseTarget target{*in.doc, *in.written, &hits};
  target.forget_erased = [&calls](const tools::SelectedItem& gone) { calls.forget_erased(gone); };
  target.comments_changed = [&calls] { calls.comments_changed(); };
  target.room_update = [&calls] { calls.marks_changed(); };
  (void)tools::confirm_owner_erase(q, target, {});
}

}  // namespace client::modals
