// The binary record codec's bytes against golden vectors made by Python's struct module
// (base/tests/golden/make_codec_vectors.py), each encoded every way and read back: records,
// newtypes, variants and a list of optional records (the containers are in
// codec_golden_containers_test.cpp).
#include "base/tests/codec_test_support.hpp"

using namespace codec_test;

TEST(CodecGolden, RecordsAndVariantsAgreeWithPythonStruct) {
  check_golden({
      golden("record_text_data", TextData{"t1", 3, {0.5f, 0.25f}, "hi", {255, 0, 0, 255}, 20.0f, std::nullopt}),
      golden("record_text_data_ts", TextData{"t2", 65535, {-1.0f, 1e-7f}, "", {1, 2, 3, 4}, 12.5f, 1700000000000}),
      golden("variant_point", Shape{Point{1.5f, -2.0f}}),
      golden("variant_unit", Shape{Unit{}}),
      golden("variant_newtype", Shape{Id{"id-7"}}),
      golden("newtype_text", Id{"abc"}),
      golden("empty_record", Unit{}),
      golden("list_option_point", std::vector<std::optional<Point>>{std::nullopt, Point{1.0f, 2.0f}}),
  });
}
