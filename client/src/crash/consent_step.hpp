#pragma once
// The crash reports' frame step: the user's answer to sending them takes effect as soon as it is
// stored.
#include <functional>
#include <optional>

#include "client/src/frame/registry.hpp"

namespace client::crash {

struct ConsentDeps {
  // The stored answer, or none while no settings are open.
  std::function<std::optional<bool>()> stored_consent;
};

// Fills the "crash-report consent" slot.
void install(const ConsentDeps& deps, frame::Registry& slots);

}  // namespace client::crash
