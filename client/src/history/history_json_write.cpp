// The writer of history.json, apart from its reader (history_json.cpp): each file instantiates
// one direction of the shared JSON codec for the settings' 126 fields.
#include <string>

#include "base/src/json_codec.hpp"
#include "client/src/history/history_config.hpp"
#include "client/src/history/history_json_values.hpp"

TESSALINE_HISTORY_STYLE_VALUES(TESSALINE_JSON_VALUE_ELSEWHERE)
TESSALINE_HISTORY_LIST_VALUES(TESSALINE_JSON_VALUE_ELSEWHERE)

namespace client::history {

std::string write_history_json(const HistoryConfig& config) { return base::json::write_pretty(config); }

}  // namespace client::history

template std::string base::json::write<client::history::HistoryConfig>(const client::history::HistoryConfig&);
template std::string base::json::write_pretty<client::history::HistoryConfig>(const client::history::HistoryConfig&);
