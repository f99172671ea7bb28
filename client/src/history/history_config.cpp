// The settings record's copies, moves, comparison and destruction.
#include "client/src/history/history_config.hpp"

namespace client::history {

HistoryConfig::HistoryConfig(const HistoryConfig&) = default;
HistoryConfig::HistoryConfig(HistoryConfig&&) noexcept = default;
HistoryConfig& HistoryConfig::operator=(const HistoryConfig&) = default;
HistoryConfig& HistoryConfig::operator=(HistoryConfig&&) noexcept = default;
HistoryConfig::~HistoryConfig() = default;
// A float field that holds NaN makes a record unequal even to an exact copy of itself, because NaN
// never equals NaN; 0.0 and -0.0 count as equal.
bool HistoryConfig::operator==(const HistoryConfig&) const = default;

}  // namespace client::history
