// The binary record codec's failures: every failure condition, from malformed input of each
// kind, and the sentences that name them.
#include "base/tests/codec_test_support.hpp"

using namespace codec_test;

// ---- every failure condition, from malformed input of each kind ----

struct FailureCase {
  const char* what;
  std::function<base::Result<bool>(const Bytes&)> decode;  // true when the value was read
  Bytes input;
  base::DecodeFailure want;
};

template <class T>
std::function<base::Result<bool>(const Bytes&)> lenient_as() {
  return [](const Bytes& b) -> base::Result<bool> {
    base::DecodeFailure f{};
    auto r = base::decode_lenient<T>(b, &f);
    if (r.has_value()) return true;
    return base::err(std::to_string(static_cast<int>(f)) + "|" + r.error());
  };
}

TEST(CodecFailures, EveryKindGivesAnErrorValue) {
  const uint64_t huge = uint64_t{1} << 62;
  auto with_count = [](uint64_t n, Bytes tail) {
    Bytes b = base::encode_record(n);
    append(b, tail);
    return b;
  };
  using F = base::DecodeFailure;
  const std::vector<FailureCase> table = {
      {"empty input for a u32", lenient_as<uint32_t>(), {}, F::end_of_input},
      {"a u64 cut short", lenient_as<uint64_t>(), hex("01 02 03"), F::end_of_input},
      {"an f64 cut short", lenient_as<double>(), hex("00 00 00 00"), F::end_of_input},
      {"a text length longer than what remains", lenient_as<std::string>(), with_count(4, hex("61 62")),
       F::end_of_input},
      {"a text length of 2^62", lenient_as<std::string>(), with_count(huge, hex("61")), F::end_of_input},
      {"a text length of 2^64-1", lenient_as<std::string>(), with_count(~uint64_t{0}, {}), F::end_of_input},
      {"a byte-string length of 2^62", lenient_as<Bytes>(), with_count(huge, hex("01 02")), F::end_of_input},
      {"a list count of 2^62 for u64 elements", lenient_as<std::vector<uint64_t>>(), with_count(huge, hex("01")),
       F::end_of_input},
      {"a list count of 2^62 for records", lenient_as<std::vector<TextData>>(), with_count(huge, {}), F::end_of_input},
      {"a list count of 2^62 for strings", lenient_as<std::vector<std::string>>(),
       with_count(huge, with_count(1, hex("61"))), F::end_of_input},
      {"a set count of 2^62", lenient_as<std::set<uint32_t>>(), with_count(huge, hex("01 00 00 00")), F::end_of_input},
      {"an unordered set count of 2^62", lenient_as<std::unordered_set<std::string>>(), with_count(huge, {}),
       F::end_of_input},
      {"a map count of 2^62", lenient_as<std::map<uint32_t, std::string>>(), with_count(huge, {}), F::end_of_input},
      {"a count of 2^62 empty records", lenient_as<std::vector<Unit>>(), with_count(huge, {}), F::end_of_input},
      {"a fixed array cut short", lenient_as<std::array<uint32_t, 3>>(), hex("01 00 00 00 02"), F::end_of_input},
      {"a variant index cut short", lenient_as<Shape>(), hex("01 00"), F::end_of_input},
      {"a variant's content cut short", lenient_as<Shape>(), hex("01 00 00 00 00 00 80"), F::end_of_input},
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
      {"records nested deeper than the guard", lenient_as<Node>(),
       [] {
         Bytes b;
         for (int i = 0; i < 100000; ++i) {
           const Bytes one = base::encode_record(uint64_t{1});
           append(b, one);
         }
         return b;
       }(),
       F::too_deep},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    auto r = row.decode(row.input);
    ASSERT_FALSE(r.has_value());
    const std::string& e = r.error();
    EXPECT_EQ(e.substr(0, e.find('|')), std::to_string(static_cast<int>(row.want))) << e;
    EXPECT_GT(e.size(), e.find('|') + 10) << "the error has a sentence";
  }
}

TEST(CodecFailures, SentencesNameTheProblem) {
  EXPECT_EQ(base::decode_lenient<uint32_t>(hex("01")).error(), "The data ended before the value was complete.");
  EXPECT_EQ(base::decode_lenient<std::optional<uint8_t>>(hex("07")).error(),
            "An optional value's tag byte was 7; only 0 (absent) and 1 (present) are valid.");
  EXPECT_EQ(base::decode_lenient<bool>(hex("02")).error(),
            "A true-or-false value's byte was 2; only 0 (false) and 1 (true) are valid.");
  EXPECT_EQ(base::decode_lenient<std::string>(hex("01 00 00 00 00 00 00 00 FF")).error(),
            "A text string in the data is not valid UTF-8.");
  EXPECT_EQ(base::decode_strict<uint8_t>(hex("01 02 03")).error(), "The data has 2 bytes left over after the value.");
}
