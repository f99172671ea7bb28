#pragma once
// One of the start page's answers asked of the application as the other features ask it: queued,
// and carried out at once by the page's own handler.
#include "client/src/app/app.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/start_page/start_action.hpp"

namespace client::app::start {

inline void apply_dashboard_action(PdfViewerApp& app, const start_page::DashboardAction& a) {
  command_step::asking(app, *app.commands, [&](commands::Commands& out) {
    out.push(commands::Command::ApplyStartAction, commands::StartAnswer{a, false});
  });
}

}  // namespace client::app::start
