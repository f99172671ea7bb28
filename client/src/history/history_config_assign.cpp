// The settings record's copy assignment, compiled here once (see history_config.cpp).
#include "client/src/history/history_config.hpp"

namespace client::history {

HistoryConfig& HistoryConfig::operator=(const HistoryConfig&) = default;

}  // namespace client::history
