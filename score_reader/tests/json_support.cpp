// Reading a JSON document for the tests that check tables against a font's own metadata.
#include "score_reader/tests/json_support.hpp"

#include <nlohmann/json.hpp>

namespace test_json {

std::set<std::string> member_names(std::istream& in, const std::string& member) {
  const auto json = nlohmann::json::parse(in);
  std::set<std::string> out;
  const auto it = json.find(member);
  if (it == json.end() || !it->is_object()) return out;
  for (auto m = it->begin(); m != it->end(); ++m) out.insert(m.key());
  return out;
}

}  // namespace test_json
