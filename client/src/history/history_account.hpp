#pragma once
// The history's changes that follow the signed-in account, for the account's step without the
// history's header (history.hpp) and its settings.
#include <string>
#include <vector>

#include "client/src/history/history_item.hpp"

namespace client::history {

class HistoryManager;

// The user-name setting becomes `name`, saved when that is a change.
void follow_username(HistoryManager& history, const std::string& name);
// The account's rooms as the service listed them put among the recent items
// (HistoryManager::materialise_remote_rooms).
void materialise_remote_rooms(HistoryManager& history, const std::vector<RemoteRecentRoom>& rooms);

}  // namespace client::history
