#pragma once
// The owner of the user's settings file: finds it, loads it once, and rewrites it after every
// change, in the frame of the change. Used on the UI thread only; the wait for the disk (the flush
// of the written file) is left to a worker thread.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/history/history_config.hpp"
#include "client/src/history/history_item.hpp"
#include "shared/src/notation_stamp/notation_symbol.hpp"

namespace client::history {

class SettingsFlusher;

// Reads one environment variable; absent (unset, or not valid UTF-8) gives nullopt.
using EnvLookup = std::function<std::optional<std::string>(const char*)>;
EnvLookup process_env();

// Where the settings file lives.
struct HistoryLocation {
  std::filesystem::path path;
  // The folder created at start ("<config>/brimwold"); none when HOME is absent.
  std::optional<std::filesystem::path> default_folder;
};
HistoryLocation locate_history(const EnvLookup& env);

// What loading did with the file, for the tests and the start-up line.
enum class LoadOutcome { Missing, Loaded, Unreadable };

class HistoryManager {
 public:
  // Its copies, moves and destruction are defined in history.cpp.
  HistoryManager() = default;
  HistoryManager(const HistoryManager&);
  HistoryManager(HistoryManager&&) noexcept;
  HistoryManager& operator=(const HistoryManager&);
  HistoryManager& operator=(HistoryManager&&) noexcept;
  ~HistoryManager();

  HistoryConfig config;
  std::filesystem::path path;

  // The current user's file (ZORV_HISTORY_DIR, ZORV_PROFILE, XDG_CONFIG_HOME, HOME).
  static HistoryManager new_();
  static HistoryManager new_with_env(const EnvLookup& env);
  // The file at `path`. A file that exists but cannot be read gives the defaults and is left
  // where it is; the first save moves it aside (see base::set_aside) before writing, so no save
  // ever destroys it.
  static HistoryManager at(const std::filesystem::path& path);

  // Writes the whole record now, through a temporary file and a rename, and hands the flush to
  // disk to the worker thread (so a change made on every frame of a drag never waits on the
  // disk). A failure is dropped: the record in memory stays authoritative and the next save
  // tries again.
  void save();
  // The same, reporting the failure (for tests and callers that want it).
  base::Result<void> try_save();
  // Waits until every file written is on disk; the last flush's failure, if any.
  base::Result<void> flush_saves();

  LoadOutcome load_outcome() const { return load_outcome_; }
  // Where an unreadable file was moved, once the first save has moved it.
  std::optional<std::filesystem::path> set_aside_path() const {
    return aside_ ? aside_->moved_to : std::optional<std::filesystem::path>{};
  }

  // Recent documents and rooms.
  void track_item_with_name(std::string_view id, ItemType item_type, std::optional<float> zoom,
                            std::optional<std::string> owner, std::optional<std::string> name);
  void remove_item(std::string_view id, ItemType item_type);
  void materialise_remote_rooms(const std::vector<RemoteRecentRoom>& rooms);
  bool adopt_rooms_for(std::string_view account);
  void forget_account_rooms();
  std::vector<RemoteRecentRoom> remote_rooms() const;

  // Remembered tool styles and room memory.
  void update_barre_style(Rgba color, float thickness, std::string_view fraction, std::string_view prefix);
  void update_chord_arming(const shared::chord_symbol::Chord& chord, shared::chord_symbol::NotationStyle style,
                           Rgba color, float size);
  void update_ligado_style(Rgba color, float thickness, float text_size, std::string_view articulation);
  void update_fretboard_style(Rgba color, std::uint8_t frets, std::vector<std::string> tuning, float size);
  void push_notation_recent(shared::notation_stamp::NotationSymbol symbol);
  void cache_room_comments(std::string_view room_code, std::vector<model::CommentData> comments);
  void record_user_interaction(std::string_view username, std::string_view room_code);
  void mark_blank_origin(std::string_view path, Rgb color);
  // "C": what a file without `last_barre_prefix` reads it as.
  static std::string default_barre_prefix() { return barre_prefix_default(); }

  // The clock used for last-access times; tests replace it.
  std::function<std::uint64_t()> now_secs;

 private:
  // Made by the first save; shared by copies of the manager, and stopped (after flushing what
  // waits) with the last of them.
  std::shared_ptr<SettingsFlusher> flusher_;
  LoadOutcome load_outcome_ = LoadOutcome::Missing;
  // An unreadable file waiting to be moved aside by the first save; shared by copies, so only
  // the first save of any of them moves it.
  struct Aside {
    bool pending = false;
    std::optional<std::filesystem::path> moved_to;
  };
  std::shared_ptr<Aside> aside_;
  void set_aside_before_writing();
};

// Whole seconds since the Unix epoch; 0 for a clock before it.
std::uint64_t unix_now_secs();

// The slur's articulation letter as the stored styles and the start-up seeding keep it.
std::string normalize_articulation(std::string_view articulation);
std::string trim_white_space(std::string_view s);

}  // namespace client::history
