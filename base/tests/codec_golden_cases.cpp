// Golden cases of the codec's containers: sets, arrays, pairs, tuples, hash maps and maps of lists.
#include "base/tests/codec_golden_cases.hpp"

namespace codec_test {

std::vector<GoldenCase> more_container_golden_cases() {
  return {
      golden("set_i32", std::set<int32_t>{3, -1}),
      golden("array_u8_3", std::array<uint8_t, 3>{7, 8, 9}),
      golden("pair_u16_bool", std::pair<uint16_t, bool>{513, true}),
      golden("tuple_i8_text_f32", std::tuple<int8_t, std::string, float>{-1, "x", 2.5f}),
      // The vector lists the keys in ascending order: a hash table writes its own order, so the
      // bytes are checked through the ordered map, which holds the same entries.
      golden("umap_u32_text", std::map<uint32_t, std::string>{{3, "c"}, {1, "a"}, {2, "b"}}),
      golden("nested_map_list", std::map<std::string, std::vector<uint64_t>>{{"k", {1, 2}}, {"j", {}}}),
  };
}

}  // namespace codec_test
