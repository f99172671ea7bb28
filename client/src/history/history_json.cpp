// The text form of history.json: written and read by the shared JSON reader and writer, with
// the settings' own rules (two required keys, older theme names, six lenient keys, a nesting of
// up to 128 levels, and a map key given twice rejects the file). The readers and writers of the
// larger member types are instantiated in history_json_styles.cpp, history_json_lists.cpp and
// history_json_prefs.cpp, the writer of the settings themselves in history_json_write.cpp, the
// settings' default and their lenient keys in history_json_fields.cpp, and their reader here.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/json_codec.hpp"
#include "client/src/history/history_config.hpp"
#include "client/src/history/history_json_values.hpp"

TESSALINE_HISTORY_STYLE_VALUES(TESSALINE_HISTORY_JSON_VALUE_ELSEWHERE)
TESSALINE_HISTORY_LIST_VALUES(TESSALINE_HISTORY_JSON_VALUE_ELSEWHERE)

namespace client::history {

namespace {

constexpr base::json::ReadOptions kHistoryReading{.max_depth = 128, .repeated_map_key_fails = true};

}  // namespace

base::Result<HistoryConfig> read_history_json(std::string_view text) {
  // Only white space may stand before the value; the JSON parser would skip a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return base::err("The settings text begins with a byte-order mark.");
  return base::json::read<HistoryConfig>(text, kHistoryReading);
}

static_assert(base::field_count<HistoryConfig>() == 126);

}  // namespace client::history

template base::Result<client::history::HistoryConfig> base::json::read<client::history::HistoryConfig>(
    std::string_view, const base::json::ReadOptions&);
