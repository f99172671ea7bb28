// The start page's answers put into their slots and handed between them: the variant of every
// start page action is converted and moved here, once, rather than in each file that draws or
// hands on a part of the page.
#include "client/src/start_page/start_page.hpp"

#include <optional>
#include <utility>

namespace client::start_page {

template <class A>
void set_action(std::optional<DashboardAction>& slot, A action) {
  slot.emplace(std::in_place_type<A>, std::move(action));
}

// One line for each alternative of DashboardAction: a new action needs its line here.
static_assert(std::variant_size_v<DashboardAction> == 15);
template void set_action(std::optional<DashboardAction>&, act::SetTheme);
template void set_action(std::optional<DashboardAction>&, act::OpenFile);
template void set_action(std::optional<DashboardAction>&, act::SignIn);
template void set_action(std::optional<DashboardAction>&, act::SignOut);
template void set_action(std::optional<DashboardAction>&, act::OpenRoom);
template void set_action(std::optional<DashboardAction>&, act::ArchiveRoom);
template void set_action(std::optional<DashboardAction>&, act::DeleteRoom);
template void set_action(std::optional<DashboardAction>&, act::ForgetRoom);
template void set_action(std::optional<DashboardAction>&, act::UnarchiveRoom);
template void set_action(std::optional<DashboardAction>&, act::OpenRecent);
template void set_action(std::optional<DashboardAction>&, act::NewBlank);
template void set_action(std::optional<DashboardAction>&, act::CreateRoom);
template void set_action(std::optional<DashboardAction>&, act::AnswerInvitation);
template void set_action(std::optional<DashboardAction>&, act::OpenAccountSettings);
template void set_action(std::optional<DashboardAction>&, act::ShowActivity);

void take_answer(std::optional<DashboardAction>& slot, std::optional<DashboardAction>&& from) {
  if (from) slot = std::move(from);
}

void assign_answer(std::optional<DashboardAction>& slot, std::optional<DashboardAction>&& from) { slot = std::move(from); }

void assign_answer(std::optional<DashboardAction>& slot, const std::optional<DashboardAction>& from) { slot = from; }

std::optional<DashboardAction> moved_answer(std::optional<DashboardAction>& slot) { return std::move(slot); }

std::optional<DashboardAction> taken_answer(std::optional<DashboardAction>& slot) { return std::exchange(slot, std::nullopt); }

}  // namespace client::start_page
