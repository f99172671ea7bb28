// The settings record's copy, compiled here once (see history_config.cpp); its copy assignment is
// in history_config_assign.cpp.
#include "client/src/history/history_config.hpp"

namespace client::history {

HistoryConfig::HistoryConfig(const HistoryConfig&) = default;

}  // namespace client::history
