// The start page's answers handed between slots: the variant of every start page action is moved
// here, once, rather than in each file that draws or hands on a part of the page.
#include "client/src/start_page/start_page.hpp"

#include <optional>
#include <utility>

namespace client::start_page {

void take_answer(std::optional<StartAction>& slot, std::optional<StartAction>&& from) {
  if (from) slot = std::move(from);
}

void assign_answer(std::optional<StartAction>& slot, std::optional<StartAction>&& from) { slot = std::move(from); }

}  // namespace client::start_page
