#include "shared/src/pedal/pedal_config.hpp"

#include <algorithm>

namespace shared::pedal {

std::vector<PedalBinding> standard_key_bindings() {
  return {{key::PageDown{}, PedalAction::NextPage},      {key::ArrowRight{}, PedalAction::NextPage},
          {key::ArrowDown{}, PedalAction::NextPage},     {key::Enter{}, PedalAction::NextPage},
          {key::Space{}, PedalAction::NextPage},         {key::PageUp{}, PedalAction::PreviousPage},
          {key::ArrowLeft{}, PedalAction::PreviousPage}, {key::ArrowUp{}, PedalAction::PreviousPage},
          {key::Backspace{}, PedalAction::PreviousPage}};
}

PedalConfig PedalConfig::desktop_default() {
  PedalConfig c;
  c.key_bindings = {{key::PageDown{}, PedalAction::NextPage},     {key::ArrowRight{}, PedalAction::NextPage},
                    {key::Enter{}, PedalAction::NextPage},        {key::Space{}, PedalAction::NextPage},
                    {key::PageUp{}, PedalAction::PreviousPage},   {key::ArrowLeft{}, PedalAction::PreviousPage},
                    {key::Backspace{}, PedalAction::PreviousPage}};
  return c;
}

PedalConfig PedalConfig::normalized() const {
  PedalConfig out = *this;
  out.debounce_ms = std::clamp<std::uint64_t>(debounce_ms, 100, 1500);
  out.key_bindings.clear();
  for (const auto& b : key_bindings) {
    bool seen = std::any_of(out.key_bindings.begin(), out.key_bindings.end(),
                            [&](const PedalBinding& o) { return o.first == b.first; });
    if (!seen) out.key_bindings.push_back(b);
  }
  return out;
}

}  // namespace shared::pedal
