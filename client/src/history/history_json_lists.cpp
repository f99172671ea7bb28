// The JSON readers and writers of the lists, maps and input preferences held in history.json
// (history_json_values.hpp).
#include "base/src/json_codec.hpp"
#include "client/src/history/history_json_values.hpp"

TESSALINE_HISTORY_LIST_VALUES(TESSALINE_JSON_VALUE)
