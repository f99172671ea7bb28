// The library screens' answers: each action put into a screen's answer, worked out once here.
#include "client/src/document_actions/library_glue.hpp"

#include <utility>

namespace client::document_actions {

// Defined in this source file and not in a header, so a screen in another file links to one of the
// instantiations below. The type is named outright by `std::in_place_type`, so no conversion can
// pick another alternative.
template <class A>
void set_action(std::optional<LibraryAction>& slot, A action) {
  // Replaces whatever the slot held: with ShowPerson set first and OpenScore second, only
  // OpenScore is left to carry out. The old answer is destroyed before the new one is built.
  slot.emplace(std::in_place_type<A>, std::move(action));
}

// One line for each alternative of LibraryAction: a new action needs its line here.
static_assert(std::variant_size_v<LibraryAction> == 37);
// The lines stand in the order of the variant's alternatives, which makes a gap easy to find by
// comparing the two lists. The count above notices an action added or removed, but not one
// exchanged for another, as the total stays 37; a call for an action without its line then fails
// when linking.
template void set_action(std::optional<LibraryAction>&, action::OpenScore);
template void set_action(std::optional<LibraryAction>&, action::CancelHostPick);
template void set_action(std::optional<LibraryAction>&, action::OpenAndSplit);
template void set_action(std::optional<LibraryAction>&, action::OpenAtPage);
template void set_action(std::optional<LibraryAction>&, action::AddFiles);
template void set_action(std::optional<LibraryAction>&, action::OpenFile);
template void set_action(std::optional<LibraryAction>&, action::ImportForscore);
template void set_action(std::optional<LibraryAction>&, action::ExportLibrary);
template void set_action(std::optional<LibraryAction>&, action::ImportLibrary);
template void set_action(std::optional<LibraryAction>&, action::LinkFolder);
template void set_action(std::optional<LibraryAction>&, action::ResyncAll);
template void set_action(std::optional<LibraryAction>&, action::ResyncRoot);
template void set_action(std::optional<LibraryAction>&, action::UnlinkRoot);
template void set_action(std::optional<LibraryAction>&, action::Reveal);
template void set_action(std::optional<LibraryAction>&, action::PlayFolder);
template void set_action(std::optional<LibraryAction>&, action::TagFolder);
template void set_action(std::optional<LibraryAction>&, action::CreateLibrary);
template void set_action(std::optional<LibraryAction>&, action::AddVirtualFolder);
// The action is taken by value in every line, as in the template, and moved into the slot, so the
// caller's text fields need not be copied again.
template void set_action(std::optional<LibraryAction>&, action::ReplaceScore);
template void set_action(std::optional<LibraryAction>&, action::ConfirmMetadata);
template void set_action(std::optional<LibraryAction>&, action::RemoveScore);
template void set_action(std::optional<LibraryAction>&, action::ExportScoreCsv);
template void set_action(std::optional<LibraryAction>&, action::CreateSetlist);
template void set_action(std::optional<LibraryAction>&, action::AddToSetlist);
template void set_action(std::optional<LibraryAction>&, action::RemoveScoreFromSetlist);
template void set_action(std::optional<LibraryAction>&, action::RemoveSetlistItem);
template void set_action(std::optional<LibraryAction>&, action::MoveSetlistItem);
template void set_action(std::optional<LibraryAction>&, action::DeleteSetlist);
template void set_action(std::optional<LibraryAction>&, action::PlaySetlist);
template void set_action(std::optional<LibraryAction>&, action::ExportSetlist);
template void set_action(std::optional<LibraryAction>&, action::CopyToRoom);
template void set_action(std::optional<LibraryAction>&, action::WalkIntoRoom);
template void set_action(std::optional<LibraryAction>&, action::SearchRooms);
template void set_action(std::optional<LibraryAction>&, action::SaveRoomInfo);
template void set_action(std::optional<LibraryAction>&, action::ShowPerson);
template void set_action(std::optional<LibraryAction>&, action::AskResetSamples);
// Each line needs the complete type of its action, which library_glue.hpp brings in; the bare
// declarations in library_action.hpp would not do.
template void set_action(std::optional<LibraryAction>&, action::ResetSamples);

}  // namespace client::document_actions
