// The JSON readers and writers of the comments kept per score and the preferences of the
// page-turning inputs held in history.json (history_json_values.hpp).
#include "base/src/json_codec.hpp"
#include "client/src/history/history_json_values.hpp"

TESSALINE_HISTORY_PREF_VALUES(TESSALINE_HISTORY_JSON_VALUE)
