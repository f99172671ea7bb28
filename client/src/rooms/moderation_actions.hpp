#pragma once
// The application's side of reporting and blocking: opening the report window and the block
// question from wherever other users appear, sending reports and block changes on worker threads,
// keeping the local block list, and bringing it together with the server's list once per sign-in.
//
// An unblock is kept as pending until the server confirms it, so that the next sync neither
// brings the name back nor forgets to send the unblock again; a name the server dropped since the
// last sync (unblocked on another device) is dropped from the local list too.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/workers.hpp"
#include "base/src/channel.hpp"
#include "base/src/result.hpp"
#include "client/src/api/http.hpp"
#include "client/src/sync/moderation.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::rooms::moderation {

using sync::moderation::ReportDialog;
using sync::moderation::ReportTarget;

inline constexpr std::string_view kSupportEmail = "support@tessaline.app";
inline constexpr std::string_view kBlockedHeading = "BLOCKED PEOPLE";
inline constexpr std::string_view kBlockedHint =
    "Their comments, text, voice notes and drawings are hidden, and they can't invite you to rooms.";
inline constexpr std::string_view kNobodyBlocked = "You haven't blocked anyone.";
std::string signed_out_report_error();

enum class ModerationClick : std::uint8_t { Report = 0, Block = 1, Unblock = 2 };

// The account as moderation sees it.
struct Account {
  bool signed_in = false;
  std::string token;
  std::optional<std::string> username;
};

// Where the block list lives (the settings file) and how it is saved.
// Writes the settings out once the blocked list changed.
class SettingsSaver {
 public:
  virtual ~SettingsSaver() = default;
  virtual void save() const = 0;
};

struct BlockSettings {
  std::vector<std::string>* blocked = nullptr;  // the "blocked_users" list
  std::string local_username;                   // the "username" setting
  std::shared_ptr<const SettingsSaver> saver;   // none: the list is kept in memory only
};

// The server calls, on worker threads. The default goes to the account service.
struct ModerationService {
  std::function<base::Result<void>(const std::string& token, const std::string& name)> block;
  std::function<base::Result<void>(const std::string& token, const std::string& name)> unblock;
  std::function<base::Result<std::vector<std::string>>(const std::string& token)> list;
  std::function<base::Result<void>(const std::string& token, const nlohmann::json& body)> report;
  static ModerationService account_service(std::shared_ptr<const api::HttpTransport> transport);
};

struct UnblockAnswer {
  std::string name;
  bool reached = false;
};

struct BlockPlan {
  std::vector<std::string> merged;     // the list to keep
  std::vector<std::string> to_send;    // local blocks the server lacks
  std::vector<std::string> to_unblock; // pending unblocks the server still holds: sent again
  std::vector<std::string> pending;    // unblocks still unconfirmed after this sync
  bool operator==(const BlockPlan&) const = default;
};
// Brings the local list and the server's together. `previous_server` is the server's list at the
// last sync (empty when none was seen); `pending_unblocks` are unblocks not yet confirmed.
BlockPlan block_sync_plan(const std::vector<std::string>& local, const std::vector<std::string>& server,
                          const std::vector<std::string>& previous_server,
                          const std::vector<std::string>& pending_unblocks);

// What the two windows answered this frame (0 send or block, 1 close, 2 nothing), drawn by the
// caller between the steps; a test hands the answers in.
struct WindowDrawers {
  std::function<std::uint8_t(std::string_view name)> block_question;
  std::function<std::uint8_t(ReportDialog& dialog)> report_window;
  static WindowDrawers imgui();
};

struct ModerationState {
  std::optional<base::Receiver<base::Result<void>>> report_result;
  std::optional<base::Receiver<std::vector<std::string>>> server_blocks;
  std::optional<ReportDialog> report;
  std::optional<std::string> block_prompt;
  std::optional<std::string> blocks_synced_for;
  bool window_open = false;
  std::vector<std::string> pending_unblocks;
  std::vector<std::string> last_server_blocks;
  base::Sender<UnblockAnswer> unblock_tx;
  base::Receiver<UnblockAnswer> unblock_rx;

  ModerationState();
};

// Where the block list's rows put their "Unblock" buttons last frame (for tests driving the
// pointer), in list order; `empty_line` when the list was empty.
struct BlockedListLayout {
  std::vector<theme::Rect> unblock;
  bool empty_line = false;
};

class Moderation {
 public:
  Moderation(ModerationService service, BlockSettings settings)
      : service_(std::move(service)), settings_(std::move(settings)) {}
  // Defined in moderation_actions.cpp: it joins the workers and frees the whole state, so the
  // files that hold a Moderation by pointer do not compile that.
  ~Moderation();

  bool offers_moderation(std::string_view name, const Account& account) const;
  void open_report(ReportTarget target);
  void ask_to_block(std::string_view name, const Account& account);
  void unblock_user(std::string_view name, const Account& account);
  void apply_moderation_click(ModerationClick click, const ReportTarget& target, const Account& account);
  // The Escape of the frame, for each of the two windows: only the one on top reads it.
  struct Escapes {
    bool block = false;
    bool report = false;
    Escapes(bool both) : block(both), report(both) {}  // NOLINT: one Escape for both
    Escapes(bool block_window, bool report_window) : block(block_window), report(report_window) {}
  };
  // The per-frame step: answers, the server list, the once-per-sign-in sync, then the windows.
  void render_moderation_windows(const Account& account, Escapes escape, const WindowDrawers& draw);
  // The rows of the block list for the account page of the Preferences window, drawn from a copy
  // of the list (an unblock shows from the next frame): "You haven't blocked anyone." when it is
  // empty, else each name with its "Unblock", which unblocks it.
  void blocked_people_list(const Account& account, BlockedListLayout* layout = nullptr);
  // The section around it: the heading "BLOCKED PEOPLE" and what blocking does, then the rows.
  void blocked_people_section(const Account& account, BlockedListLayout* layout = nullptr);

  ModerationState state;

 private:
  void block_on_server(const Account& account, std::string name);
  void unblock_on_server(const Account& account, std::string name);
  ModerationService service_;
  BlockSettings settings_;
  // The calls to the server under way. Last, so that they end before the rest goes.
  base::Workers workers_;
};

}  // namespace client::rooms::moderation
