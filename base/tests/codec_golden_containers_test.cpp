// The binary record codec's bytes against golden vectors made by Python's struct module
// (base/tests/golden/make_codec_vectors.py), each encoded every way and read back: lists,
// options, enums, maps, sets, arrays, pairs and tuples (the records and variants are in
// codec_golden_records_test.cpp). The cases from sets on are made in codec_golden_cases.cpp.
#include "base/tests/codec_golden_cases.hpp"
#include "base/tests/codec_test_support.hpp"

using namespace codec_test;

TEST(CodecGolden, ContainersAgreeWithPythonStruct) {
  std::vector<GoldenCase> cases = {
      golden("list_u16", std::vector<uint16_t>{1, 2, 3}),
      golden("list_empty", std::vector<uint16_t>{}),
      golden("option_absent", std::optional<std::string>()),
      golden("option_ab", std::optional<std::string>("ab")),
      golden("enum_3", Finger::Ring),
      golden("map_text_u32", std::map<std::string, uint32_t>{{"b", 2}, {"a", 1}}),
  };
  for (GoldenCase& c : more_container_golden_cases()) cases.push_back(std::move(c));
  check_golden(cases);
}
