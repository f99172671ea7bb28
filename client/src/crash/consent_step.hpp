#pragma once
// The crash reports' frame step: the user's answer to sending them takes effect as soon as it is
// stored.
#include <memory>
#include <optional>

#include "client/src/frame/registry.hpp"

namespace client::crash {

// What the step reads of the settings; implemented by the application.
class ConsentHost {
 public:
  virtual ~ConsentHost() = default;
  // The stored answer, or none while no settings are open.
  virtual std::optional<bool> stored_consent() const = 0;
};

struct ConsentDeps {
  std::shared_ptr<const ConsentHost> host;
  const ConsentHost* operator->() const { return host.get(); }
};

// Fills the "crash-report consent" slot.
void install(const ConsentDeps& deps, frame::Registry& slots);

}  // namespace client::crash
