#pragma once
// Reading a JSON document in the tests that check tables against a font's own metadata; defined
// in json_support.cpp, the one test file that parses JSON.
#include <istream>
#include <set>
#include <string>

namespace test_json {

// The names of the members of the object `member` of the JSON document read from `in` (none when
// it has no such member or it is no object).
std::set<std::string> member_names(std::istream& in, const std::string& member);

}  // namespace test_json
