// The settings record's moves, comparison and destruction: the record holds over a hundred
// fields, many of them lists and maps of records, so these are compiled here once (its copy in
// history_config_copy.cpp, its copy assignment in history_config_assign.cpp).
#include "client/src/history/history_config.hpp"

namespace client::history {

HistoryConfig::HistoryConfig(HistoryConfig&&) noexcept = default;
HistoryConfig& HistoryConfig::operator=(HistoryConfig&&) noexcept = default;
HistoryConfig::~HistoryConfig() = default;
bool HistoryConfig::operator==(const HistoryConfig&) const = default;

}  // namespace client::history
