// The rows of the codec's failure table that hold bytes no reader takes (the table is run in
// codec_failures_test.cpp).
#include "base/tests/codec_failure_cases.hpp"

namespace codec_test {

// Returns rows that pair the lenient reader of one type with malformed bytes and the failure they
// must give. The caller in codec_failures_test.cpp adds them to its table and compares the
// failure's number, which lenient_as puts before the '|'.
std::vector<FailureCase> bad_byte_failure_cases() {
  // The count given must equal the tail's length: with 2 and C0 AF the text is complete, so the
  // fault found is bad_utf8 and not end_of_input.
  auto with_count = [](uint64_t n, Bytes tail) {
    Bytes b = base::encode_record(n);
    append(b, tail);
    return b;
  };
  using F = base::DecodeFailure;
  // In the Flags rows the bool is read first: 01 FF passes it and fails on the tag, while FF 00
  // fails at once.
  return {
      {"an optional tag 0x02", lenient_as<std::optional<std::string>>(), hex("02"), F::bad_option_tag},
      {"an optional tag 0xFF inside a record", lenient_as<Flags>(), hex("01 FF"), F::bad_option_tag},
      {"an optional with no tag at all", lenient_as<std::optional<uint8_t>>(), {}, F::end_of_input},
      {"a bool byte 0x02", lenient_as<bool>(), hex("02"), F::bad_bool},
      {"a bool byte 0xFF inside a record", lenient_as<Flags>(), hex("FF 00"), F::bad_bool},
      {"a lone continuation byte", lenient_as<std::string>(), with_count(1, hex("80")), F::bad_utf8},
      {"an overlong encoding of '/'", lenient_as<std::string>(), with_count(2, hex("C0 AF")), F::bad_utf8},
      {"an encoded surrogate", lenient_as<std::string>(), with_count(3, hex("ED A0 80")), F::bad_utf8},
      {"a code point above U+10FFFF", lenient_as<std::string>(), with_count(4, hex("F4 90 80 80")), F::bad_utf8},
      {"a truncated sequence", lenient_as<std::string>(), with_count(2, hex("E2 9C")), F::bad_utf8},
      {"invalid UTF-8 in a record's text", lenient_as<Named>(), with_count(1, hex("FE")), F::bad_utf8},
      {"an enum index equal to the count", lenient_as<Finger>(), hex("05 00 00 00"), F::bad_variant_index},
      {"an enum index 2^32-1 in a record", lenient_as<FingerMark>(), hex("FF FF FF FF"), F::bad_variant_index},
      {"a variant index equal to the count", lenient_as<Shape>(), hex("03 00 00 00"), F::bad_variant_index},
  };
}

}  // namespace codec_test
