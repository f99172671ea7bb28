// The binary record codec's failures: every failure condition, from malformed input of each
// kind (the rows of bad bytes are made in codec_failure_cases.cpp), and the sentences that name
// them.
#include "base/tests/codec_test_support.hpp"
#include "base/tests/codec_failure_cases.hpp"

using namespace codec_test;

namespace {

using F = base::DecodeFailure;

// A count (or length) followed by the bytes given.
Bytes with_count(uint64_t n, const Bytes& tail) {
  Bytes b = base::encode_record(n);
  append(b, tail);
  return b;
}

// Every row fails with its own condition and a sentence naming it.
void expect_failures(const std::vector<FailureCase>& table) {
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    auto r = row.decode(row.input);
    ASSERT_FALSE(r.has_value());
    const std::string& e = r.error();
    EXPECT_EQ(e.substr(0, e.find('|')), std::to_string(static_cast<int>(row.want))) << e;
    EXPECT_GT(e.size(), e.find('|') + 10) << "the error has a sentence";
  }
}

}  // namespace

// ---- every failure condition, from malformed input of each kind ----

TEST(CodecFailures, EveryKindGivesAnErrorValue) {
  const uint64_t huge = uint64_t{1} << 62;
  std::vector<FailureCase> table = {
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
  };
  for (FailureCase& row : bad_byte_failure_cases()) table.push_back(std::move(row));
  expect_failures(table);
}

// A damaged count is read past: the elements are read one by one, and the first fault met in
// them is the one reported, though the data would end long before the count is reached. Elements
// that can fail only by the data ending (numbers, records of numbers) fail at the count.
TEST(CodecFailures, AFaultInTheElementsBeforeTheDataEndsIsTheOneReported) {
  const uint64_t huge = uint64_t{1} << 40;
  expect_failures({
      {"a bool of 2 in a list of bools", lenient_as<std::vector<bool>>(), with_count(huge, hex("01 00 02")), F::bad_bool},
      {"an optional's tag of 2 in a list", lenient_as<std::vector<std::optional<uint8_t>>>(),
       with_count(huge, hex("01 07 02 07")), F::bad_option_tag},
      {"bad UTF-8 in a list of strings", lenient_as<std::vector<std::string>>(),
       with_count(huge, with_count(1, hex("FF"))), F::bad_utf8},
      {"a variant index of 5 in a map's value", lenient_as<std::map<uint32_t, Finger>>(),
       with_count(huge, hex("01 00 00 00 05 00 00 00")), F::bad_variant_index},
      {"bad UTF-8 in a set of strings", lenient_as<std::set<std::string>>(), with_count(huge, with_count(1, hex("C0"))),
       F::bad_utf8},
      {"a list of numbers whose count the data cannot hold", lenient_as<std::vector<uint32_t>>(),
       with_count(huge, hex("01 00 00 00")), F::end_of_input},
      {"a list of records of numbers whose count the data cannot hold", lenient_as<std::vector<Point>>(),
       with_count(huge, hex("00 00 80 3F")), F::end_of_input},
  });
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
