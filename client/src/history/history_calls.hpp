#pragma once
// The history's calls for the files that change it without its header (history.hpp) and its
// settings: the user name and the rooms that follow the signed-in account, the settings file's
// place, the user's name, blocks and instruments, a room's comments kept, a recent document
// noted, the recent items and the people met, the theme chosen, the audition's and the score
// export's settings, the erase question's muted rooms, and a save.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/history/history_item.hpp"
#include "shared/src/instrument_profile/instrument_profile.hpp"

namespace client::model {
struct ConnectedUserRecord;
}  // namespace client::model
namespace client::model {
struct CommentData;
}
namespace client::theme {
enum class AppTheme : uint8_t;
}
namespace score_reader::musicxml {
enum class ExportFormat;
}
namespace shared::note_name {
enum class NoteNameFormat : std::uint8_t;
}

namespace client::history {

class HistoryManager;

// The user-name setting becomes `name`, saved when that is a change.
void follow_username(HistoryManager& history, const std::string& name);
// The account's rooms as the service listed them put among the recent items
// (HistoryManager::materialise_remote_rooms).
void materialise_remote_rooms(HistoryManager& history, const std::vector<RemoteRecentRoom>& rooms);
// HistoryManager::forget_account_rooms.
void forget_account_rooms(HistoryManager& history);
// Where the settings are kept.
const std::filesystem::path& settings_path(const HistoryManager& history);
// The user's name in rooms and the people the user blocked, as the settings keep them.
const std::string& username(const HistoryManager& history);
const std::vector<std::string>& blocked_users(const HistoryManager& history);
// HistoryManager::cache_room_comments.
void cache_room_comments(HistoryManager& history, std::string_view room_code, std::vector<model::CommentData> comments);
// The instruments the user plays, as the settings keep them.
const shared::instrument_profile::InstrumentProfile& instrument_profile(const HistoryManager& history);
// HistoryManager::track_item_with_name.
void track_item_with_name(HistoryManager& history, std::string_view id, ItemType item_type, std::optional<float> zoom,
                          std::optional<std::string> owner, std::optional<std::string> name);
// HistoryManager::save.
void save(HistoryManager& history);
// The recent documents and rooms, as the settings keep them.
std::vector<HistoryItem>& items(HistoryManager& history);
// The people met in rooms, and the comments of the rooms kept for when they are closed.
const std::vector<model::ConnectedUserRecord>& connected_users(const HistoryManager& history);
const std::map<std::string, std::vector<model::CommentData>>& room_comments_cache(const HistoryManager& history);
// The colour theme chosen; it becomes `theme`, saved.
theme::AppTheme chosen_theme(const HistoryManager& history);
void set_theme(HistoryManager& history, theme::AppTheme theme);
// Whether the audition's verdicts show the bar's picture.
bool audition_verdict_picture(const HistoryManager& history);
void set_audition_verdict_picture(HistoryManager& history, bool shown);
// The bars the user confirmed in the bar fixer, by key.
std::set<std::string>& audition_confirmed_bars(HistoryManager& history);
// The notes the reader left out of refused bars that the user confirmed were heard, by key.
std::set<std::string>& audition_confirmed_notes(HistoryManager& history);
// The overrides kept for each score, by the score's key.
const std::map<std::string, std::string>& score_overrides(const HistoryManager& history);
// The format the score export used last.
score_reader::musicxml::ExportFormat export_format(const HistoryManager& history);
void set_export_format(HistoryManager& history, score_reader::musicxml::ExportFormat format);
// The audition's tempo and speed, and how it names the notes.
std::uint16_t audition_bpm(const HistoryManager& history);
float audition_speed(const HistoryManager& history);
void set_audition_speed(HistoryManager& history, float speed);
shared::note_name::NoteNameFormat audition_note_format(const HistoryManager& history);
void set_audition_note_format(HistoryManager& history, shared::note_name::NoteNameFormat format);
// The rooms in which the question before erasing other people's marks is not asked again.
std::vector<std::string>& erase_warning_muted_rooms(HistoryManager& history);

}  // namespace client::history
