// The account service's moderation calls and the task that sends a report; apart from the
// moderation window (moderation_actions.cpp), as only these need the JSON library complete.
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "client/src/api/conventions.hpp"
#include "client/src/api/moderation.hpp"
#include "client/src/rooms/moderation_report.hpp"
#include "client/src/sync/moderation.hpp"

namespace client::rooms::moderation {

namespace mod = sync::moderation;

// Each function holds its own share of the transport, so the service can be copied into worker
// tasks and outlive the caller's pointer. The base address is looked up at each call, not when the
// service is built.
ModerationService ModerationService::account_service(std::shared_ptr<const api::HttpTransport> transport) {
  ModerationService s;
  s.block = [transport](const std::string& token, const std::string& name) {
    return api::moderation::block_user(transport, api::auth_base_url(), token, name);
  };
  s.unblock = [transport](const std::string& token, const std::string& name) {
    return api::moderation::unblock_user(transport, api::auth_base_url(), token, name);
  };
  s.list = [transport](const std::string& token) {
    return api::moderation::list_blocks(transport, api::auth_base_url(), token);
  };
  s.report = [transport](const std::string& token, const nlohmann::json& body) -> base::Result<void> {
    auto r = api::moderation::outcome(
        api::moderation::call(transport, api::auth_base_url(), token, "POST", "/api/moderation/report", body));
    // Only success or the error text is passed on; the content of a successful reply is dropped.
    if (!r) return base::err(r.error());
    return base::ok();
  };
  return s;
}

// `dialog.reason` must be set, as it is dereferenced without a check; the window step tests it
// first.
std::function<void()> report_task(const decltype(ModerationService::report)& send,
                                  base::Sender<base::Result<void>> outcome, std::string token,
                                  const sync::moderation::ReportDialog& dialog) {
  // The body is built on the calling thread and moved into the task, so the user may edit or close
  // the dialog while the worker sends.
  nlohmann::json body = mod::report_body(dialog.target, *dialog.reason, dialog.note);
  return [fn = send, tx = std::move(outcome), token = std::move(token), body = std::move(body)] {
    (void)tx.send(fn(token, body));
  };
}

}  // namespace client::rooms::moderation
