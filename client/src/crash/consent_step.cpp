/*
 * Fills a frame slot that hands the stored consent to the crash reporter whenever it runs; without
 * an answer nothing is set.
 */
#include "client/src/crash/consent_step.hpp"

#include "client/src/crash/crash.hpp"

namespace client::crash {

void install(const ConsentDeps& deps, frame::Registry& slots) {
  slots.bind("crash-report consent", deps.host.get());
  // The step's own copy of deps shares ownership of the host, keeping it alive.
  slots.fill("crash-report consent", [deps](platform::shell::Frame&) {
    if (const std::optional<bool> consent = deps->stored_consent()) set_crash_consent(*consent);
  });
}

}  // namespace client::crash
