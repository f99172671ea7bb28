// The binary record codec's bytes against golden vectors made by Python's struct module
// (base/tests/golden/make_codec_vectors.py), each encoded every way and read back: numbers, text
// and bytes (the lists, maps, records and variants are in codec_golden_records_test.cpp).
#include "base/tests/codec_test_support.hpp"

using namespace codec_test;

TEST(CodecGolden, BytesAgreeWithPythonStruct) {
  check_golden({
      golden("bool_false", false),
      golden("bool_true", true),
      golden("u8_200", uint8_t{200}),
      golden("i8_minus5", int8_t{-5}),
      golden("u16_beef", uint16_t{0xBEEF}),
      golden("i16_minus2", int16_t{-2}),
      golden("u32_deadbeef", uint32_t{0xDEADBEEF}),
      golden("i32_minus123456", int32_t{-123456}),
      golden("u64_big", uint64_t{(1ull << 63) + 5}),
      golden("i64_minus_2_40", int64_t{-(1ll << 40)}),
      golden("f32_one", 1.0f),
      golden("f32_minus_zero", -0.0f),
      golden("f32_inf", std::numeric_limits<float>::infinity()),
      golden("f32_nan_payload", f32_from_bits(0x7FC00001)),
      golden("f32_tenth", 0.1f),
      golden("f64_tenth", 0.1),
      golden("f64_minus_1e300", -1e300),
      golden("text_empty", std::string()),
      golden("text_ab", std::string("ab")),
      golden("text_unicode", std::string("h\u00e9llo \u2713 \U0001D11E")),
      golden("bytes_0_1_255", Bytes{0, 1, 255}),
  });
}
