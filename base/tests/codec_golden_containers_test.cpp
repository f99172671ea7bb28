// The binary record codec's bytes against golden vectors made by Python's struct module
// (base/tests/golden/make_codec_vectors.py), each encoded every way and read back: lists,
// options, enums, maps, sets, arrays, pairs and tuples (the records and variants are in
// codec_golden_records_test.cpp).
#include "base/tests/codec_test_support.hpp"

using namespace codec_test;

TEST(CodecGolden, ContainersAgreeWithPythonStruct) {
  check_golden({
      golden("list_u16", std::vector<uint16_t>{1, 2, 3}),
      golden("list_empty", std::vector<uint16_t>{}),
      golden("option_absent", std::optional<std::string>()),
      golden("option_ab", std::optional<std::string>("ab")),
      golden("enum_3", Finger::Ring),
      golden("map_text_u32", std::map<std::string, uint32_t>{{"b", 2}, {"a", 1}}),
      golden("set_i32", std::set<int32_t>{3, -1}),
      golden("array_u8_3", std::array<uint8_t, 3>{7, 8, 9}),
      golden("pair_u16_bool", std::pair<uint16_t, bool>{513, true}),
      golden("tuple_i8_text_f32", std::tuple<int8_t, std::string, float>{-1, "x", 2.5f}),
      golden("umap_u32_text", std::unordered_map<uint32_t, std::string>{{3, "c"}, {1, "a"}, {2, "b"}}),
      golden("nested_map_list", std::map<std::string, std::vector<uint64_t>>{{"k", {1, 2}}, {"j", {}}}),
  });
}
