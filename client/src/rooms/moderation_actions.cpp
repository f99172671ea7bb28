/*
 * Keeps a local block list in step with the server's and runs the report and block windows frame
 * by frame. Clicks only fill `state` or start an unblock; the frame step then collects worker
 * answers, merges a fetched server list, starts the fetch for a token not yet synced, and last
 * draws the windows, whose answers start further calls. Worker tasks own copies of what they use
 * and reply through channels, so `state` and the settings list are touched only on the calling
 * thread. The sync plan relies on normalized names and on the pending unblocks.
 */
#include "client/src/rooms/moderation_actions.hpp"

#include <algorithm>
#include <thread>
#include <tuple>

#include <fmt/format.h>

#include "client/src/api/conventions.hpp"
#include "client/src/bidi/bidi.hpp"
#include "client/src/rooms/moderation_report.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "imgui.h"
#include "client/src/ui/moderation/moderation_dialogs.hpp"

namespace client::rooms::moderation {

namespace mod = sync::moderation;

namespace {

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Blank names are dropped and only the first of equal names stays, so a plan built from the result
// cannot send the same unblock twice.
std::vector<std::string> normalized_all(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names)
    if (std::string v = mod::normalized_user_name(n); !v.empty() && !contains(out, v)) out.push_back(std::move(v));
  return out;
}

}  // namespace

Moderation::~Moderation() = default;

std::string signed_out_report_error() {
  return fmt::format("Sign in to send a report, or email {} and tell us the room and the name.", kSupportEmail);
}

WindowDrawers WindowDrawers::imgui() {
  return {[](std::string_view name) { return ui::moderation::block_question(name); },
          [](ReportDialog& d) { return ui::moderation::report_window(d); }};
}

// Both ends of the channel live here: each unblock task copies the sender, and the one receiver
// collects their answers, which is why an answer carries its name.
ModerationState::ModerationState() {
  auto [tx, rx] = base::channel<UnblockAnswer>();
  unblock_tx = std::move(tx);
  unblock_rx = std::move(rx);
}

// With normalized names, local [a, b], server [b, c], previous [a, b] and pending [c]: `a` was on
// the server and is gone, so it is dropped; `c` is sent again as an unblock and stays pending;
// `sync_plan` then gets [b] and [b].
BlockPlan block_sync_plan(const std::vector<std::string>& local, const std::vector<std::string>& server,
                          const std::vector<std::string>& previous_server,
                          const std::vector<std::string>& pending_unblocks) {
  const auto now = normalized_all(server);
  const auto before = normalized_all(previous_server);
  const auto pending = normalized_all(pending_unblocks);
  BlockPlan plan;
  // A pending name the server no longer lists is left out of `plan.pending`, which settles it.
  for (const auto& p : pending)
    if (contains(now, p)) {
      plan.to_unblock.push_back(p);
      plan.pending.push_back(p);
    }
  // On the server at the last sync and gone now: unblocked on another device, so dropped here.
  std::vector<std::string> kept;
  // Only a name seen at the last sync can be dropped. A local block the server never listed is
  // kept, and with an empty previous list nothing is dropped. The entry keeps its own spelling;
  // only the comparison is normalized.
  for (const auto& e : local) {
    const std::string n = mod::normalized_user_name(e);
    if (!(contains(before, n) && !contains(now, n))) kept.push_back(e);
  }
  // An unblock the server has not confirmed yet is not taken back from it.
  std::vector<std::string> offered;
  for (const auto& n : now)
    if (!contains(pending, n)) offered.push_back(n);
  std::tie(plan.merged, plan.to_send) = mod::sync_plan(kept, offered);
  return plan;
}

// Nobody can report or block themselves. The name in the settings and the account's may differ, so
// both are checked.
bool Moderation::offers_moderation(std::string_view name, const Account& account) const {
  std::string n = mod::normalized_user_name(name);
  if (n.empty() || n == mod::normalized_user_name(settings_.local_username)) return false;
  if (account.signed_in && account.username && !account.username->empty() &&
      n == mod::normalized_user_name(*account.username))
    return false;
  return true;
}

// Dropping the old receiver keeps a late answer to an earlier report from marking this new dialog
// as sent or failed.
void Moderation::open_report(ReportTarget target) {
  state.report = ReportDialog{std::move(target)};
  state.report_result.reset();
}

void Moderation::ask_to_block(std::string_view name, const Account& account) {
  if (offers_moderation(name, account)) state.block_prompt = std::string(name);
}

// The outcome is ignored: the name is already in the local list, so a block that failed can still
// be sent by a later sync.
void Moderation::block_on_server(const Account& account, std::string name) {
  if (!account.signed_in || !service_.block) return;
  workers_.spawn([fn = service_.block, token = account.token, name = std::move(name)] { (void)fn(token, name); });
}

void Moderation::unblock_on_server(const Account& account, std::string name) {
  if (!account.signed_in || !service_.unblock) return;
  // Recorded before the call starts, so a call that fails leaves the name for the next sync. The
  // copy must also come before `name` is moved into the task.
  if (!contains(state.pending_unblocks, name)) state.pending_unblocks.push_back(name);
  workers_.spawn([fn = service_.unblock, tx = state.unblock_tx, token = account.token, name = std::move(name)] {
    bool reached = fn(token, name).has_value();
    (void)tx.send(UnblockAnswer{name, reached});
  });
}

// The local list changes and is saved first, so the unblock holds on this device whatever the
// server answers. `settings_.blocked` must point to a list.
void Moderation::unblock_user(std::string_view name, const Account& account) {
  std::string n = mod::normalized_user_name(name);
  *settings_.blocked = mod::without_blocked(*settings_.blocked, n);
  if (settings_.saver) settings_.saver->save();
  if (account.signed_in) {
    unblock_on_server(account, n);
  } else if (!n.empty() && !contains(state.pending_unblocks, n)) {
    // Signed out: the server hears of it at the next sync instead of adding the name back.
    state.pending_unblocks.push_back(n);
  }
}

void Moderation::apply_moderation_click(ModerationClick click, const ReportTarget& target, const Account& account) {
  switch (click) {
    case ModerationClick::Report: open_report(target); break;
    case ModerationClick::Block: ask_to_block(target.reported_username, account); break;
    case ModerationClick::Unblock: unblock_user(target.reported_username, account); break;
  }
}

void Moderation::render_moderation_windows(const Account& account, Escapes escape, const WindowDrawers& draw) {
  // Unblocks the server confirmed are settled.
  for (;;) {
    // Drains every waiting answer, as several unblocks may finish between two frames. One that did
    // not reach the server leaves its name pending.
    auto a = state.unblock_rx.try_recv();
    if (!a) break;
    if ((*a).reached)
      state.pending_unblocks.erase(std::remove(state.pending_unblocks.begin(), state.pending_unblocks.end(), (*a).name),
                                   state.pending_unblocks.end());
  }
  if (state.report_result) {
    auto m = state.report_result->try_recv();
    if (m) {
      base::Result<void> r = std::move(*m);
      state.report_result.reset();
      if (state.report) {
        // Clearing `sending` lets the user submit again after an error.
        state.report->sending = false;
        if (r)
          state.report->sent = true;
        else
          state.report->error = r.error();
      }
    }
  }
  if (state.server_blocks) {
    auto m = state.server_blocks->try_recv();
    if (m) {
      std::vector<std::string> server = std::move(*m);
      state.server_blocks.reset();
      // The plan needs the list of the sync before, so `last_server_blocks` is overwritten only
      // after this call.
      BlockPlan plan = block_sync_plan(*settings_.blocked, server, state.last_server_blocks, state.pending_unblocks);
      state.last_server_blocks = server;
      state.pending_unblocks = plan.pending;
      if (plan.merged != *settings_.blocked) {
        *settings_.blocked = plan.merged;
        if (settings_.saver) settings_.saver->save();
      }
      for (const auto& n : plan.to_send) block_on_server(account, n);
      // These names are already in `pending_unblocks` from the plan; the check in
      // `unblock_on_server` keeps them from being added twice.
      for (const auto& n : plan.to_unblock) unblock_on_server(account, n);
    }
  }
  if (account.signed_in && state.blocks_synced_for != account.token && service_.list) {
    // Set before the answer arrives, or each frame until then would start another fetch. A failed
    // fetch sends nothing, so the local list is left alone instead of being merged with an empty
    // one.
    state.blocks_synced_for = account.token;
    auto [tx, rx] = base::slot_channel<std::vector<std::string>>();
    state.server_blocks = std::move(rx);
    workers_.spawn([fn = service_.list, tx = std::move(tx), token = account.token] {
      auto r = fn(token);
      if (r) (void)tx.send(std::move(*r));
    });
  }
  state.window_open = state.block_prompt.has_value() || state.report.has_value();
  if (state.block_prompt && draw.block_question) {
    std::uint8_t o = draw.block_question(*state.block_prompt);
    if (o == 0) {
      std::string n = mod::normalized_user_name(*state.block_prompt);
      state.block_prompt.reset();
      if (!n.empty()) {
        *settings_.blocked = mod::with_blocked(*settings_.blocked, n);
        // A new block withdraws a pending unblock of the same name; otherwise the next sync would
        // lift on the server what was just blocked.
        state.pending_unblocks.erase(std::remove(state.pending_unblocks.begin(), state.pending_unblocks.end(), n),
                                     state.pending_unblocks.end());
        if (settings_.saver) settings_.saver->save();
        block_on_server(account, n);
      }
    } else if (o == 1 || escape.block) {
      state.block_prompt.reset();
    }
  }
  if (state.report && draw.report_window) {
    std::uint8_t o = draw.report_window(*state.report);
    if (o == 1) {
      state.report.reset();
      state.report_result.reset();
      // The checks below read `*state.report`, which is now empty.
      return;
    }
    // `report_task` dereferences the reason, so one must be chosen, and `sending` stops a second
    // click from sending the report twice.
    if (o == 0 && state.report->reason && !state.report->sending) {
      if (!account.signed_in) {
        state.report->error = signed_out_report_error();
      } else if (service_.report) {
        state.report->sending = true;
        state.report->error.reset();
        auto [tx, rx] = base::slot_channel<base::Result<void>>();
        state.report_result = std::move(rx);
        workers_.spawn(report_task(service_.report, std::move(tx), account.token, *state.report));
      }
    }
    // Closing here drops only the receiver; a report already handed to a worker is still sent.
    if (escape.report) {
      state.report.reset();
      state.report_result.reset();
    }
  }
}

void Moderation::blocked_people_list(const Account& account, BlockedListLayout* layout) {
  namespace th = client::theme;
  const ui::moderation::DialogColors c = ui::moderation::dialog_colors(th::active_theme());
  if (layout) *layout = {};
  const std::vector<std::string> names = *settings_.blocked;
  if (names.empty()) {
    theme::label({std::string(kNobodyBlocked), 13, c.muted});
    if (layout) layout->empty_line = true;
    return;
  }
  std::optional<std::string> unblock;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The buttons share the text "Unblock", so the row index keeps their ImGui ids apart.
    ImGui::PushID(static_cast<int>(i));
    theme::label({bidi::bidi_reshape(names[i]), 13, c.body});
    ImGui::SameLine(0, 12);
    const theme::Response r = theme::add(theme::ButtonSpec{
        theme::StyledText{"Unblock", 14, c.accent}, th::rgba(0, 0, 0, 0), th::rgba(0, 0, 0, 0), 0, 0, {0, 0}, {0, 0}});
    // The item rectangle is that of the last item submitted, so it is read right after the button.
    if (layout) {
      const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
      layout->unblock.push_back({{a.x, a.y}, {b.x, b.y}});
    }
    // Takes the stored name, not the reshaped text on screen, and acts only after the loop, once
    // all rows are drawn.
    if (r.clicked && !unblock) unblock = names[i];
    ImGui::PopID();
  }
  if (unblock) unblock_user(*unblock, account);
}

void Moderation::blocked_people_section(const Account& account, BlockedListLayout* layout) {
  namespace th = client::theme;
  ImGui::PushID("blocked_people");
  theme::eyebrow(kBlockedHeading);
  theme::extra_gap(4);
  // The preferences' hint: a 12-point muted line, wrapped.
  theme::label({std::string(kBlockedHint), 12, th::tokens().text_muted},
                 std::max(ImGui::GetContentRegionAvail().x, 120.0f));
  blocked_people_list(account, layout);
  ImGui::PopID();
}

}  // namespace client::rooms::moderation
