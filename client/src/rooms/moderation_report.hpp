#pragma once
// What of reporting needs the JSON library: the account service's calls and the worker's task that
// sends a report's body (moderation_report.cpp).
#include <functional>
#include <string>

#include "base/src/channel.hpp"
#include "base/src/result.hpp"
#include "client/src/rooms/moderation_actions.hpp"

namespace client::rooms::moderation {

// The task that sends the report of `dialog` (its body made now) with `token` through `send`,
// and hands the outcome to `outcome`.
std::function<void()> report_task(const decltype(ModerationService::report)& send,
                                  base::Sender<base::Result<void>> outcome, std::string token,
                                  const sync::moderation::ReportDialog& dialog);

}  // namespace client::rooms::moderation
