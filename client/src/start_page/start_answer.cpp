// The start page's answers put into their slots and handed between them: the variant of every
// start page action is converted and moved here, once, rather than in each file that draws or
// hands on a part of the page.
#include "client/src/start_page/start_page.hpp"

#include <optional>
#include <utility>

namespace client::start_page {

template <class A>
void set_action(std::optional<StartAction>& slot, A action) {
  slot.emplace(std::in_place_type<A>, std::move(action));
}

// One line for each alternative of StartAction: a new action needs its line here.
static_assert(std::variant_size_v<StartAction> == 15);
template void set_action(std::optional<StartAction>&, act::SetTheme);
template void set_action(std::optional<StartAction>&, act::OpenFile);
template void set_action(std::optional<StartAction>&, act::SignIn);
template void set_action(std::optional<StartAction>&, act::SignOut);
template void set_action(std::optional<StartAction>&, act::OpenRoom);
template void set_action(std::optional<StartAction>&, act::ArchiveRoom);
template void set_action(std::optional<StartAction>&, act::DeleteRoom);
template void set_action(std::optional<StartAction>&, act::ForgetRoom);
template void set_action(std::optional<StartAction>&, act::UnarchiveRoom);
template void set_action(std::optional<StartAction>&, act::OpenRecent);
template void set_action(std::optional<StartAction>&, act::NewBlank);
template void set_action(std::optional<StartAction>&, act::CreateRoom);
template void set_action(std::optional<StartAction>&, act::AnswerInvitation);
template void set_action(std::optional<StartAction>&, act::OpenAccountSettings);
template void set_action(std::optional<StartAction>&, act::ShowActivity);

void take_answer(std::optional<StartAction>& slot, std::optional<StartAction>&& from) {
  if (from) slot = std::move(from);
}

void assign_answer(std::optional<StartAction>& slot, std::optional<StartAction>&& from) { slot = std::move(from); }

void assign_answer(std::optional<StartAction>& slot, const std::optional<StartAction>& from) { slot = from; }

std::optional<StartAction> moved_answer(std::optional<StartAction>& slot) { return std::move(slot); }

std::optional<StartAction> taken_answer(std::optional<StartAction>& slot) { return std::exchange(slot, std::nullopt); }

}  // namespace client::start_page
