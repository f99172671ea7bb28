#pragma once
// The binary property list (format "bplist00") inside a forScore score file, read for untrusted
// input: every offset, length and reference is checked, nesting is limited to 64 containers,
// cycles are refused, and the work one file can cause is bounded by a visit count and a byte
// budget. A ".4sc" is such a list, gzip-compressed, whose top dictionary holds the PDF bytes and
// the score's metadata under keys "<pdf name>|<field>".
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/src/archives/forscore_records.hpp"
#include "client/src/archives/read_limits.hpp"

namespace client::archives {

struct PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDict = std::map<std::string, PlistValue>;

struct PlistValue {
  enum class Kind : uint8_t { Null, Bool, Int, Real, Date, Data, String, Uid, Array, Dict };
  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t integer = 0;
  double real = 0;  // Real and Date
  uint64_t uid = 0;
  std::vector<uint8_t> data;
  std::string string;  // UTF-8
  std::shared_ptr<PlistArray> array;
  std::shared_ptr<PlistDict> dict;

  // Int; a finite Real truncated toward zero (saturating); a String of an optional sign and
  // decimal digits, trimmed. Nothing otherwise.
  std::optional<int64_t> as_int() const;
  bool operator==(const PlistValue& other) const;
};

// The top object, or Container with the reason.
ForscoreResult<PlistValue> parse_bplist(std::span<const uint8_t> bytes);

// A String split at "," and ";", or an Array's String elements; each trimmed and in NFC, empty
// pieces dropped.
std::vector<std::string> string_list(const PlistValue& value);
std::optional<ForscoreBookmarkItem> bookmark_from_dict(const PlistDict& dict);

// One ".4sc" (its bytes) into an item; decompression counts against the caps and the running
// total. `name` appears in messages.
ForscoreResult<ForscoreImportItem> unpack_4sc_with(std::span<const uint8_t> bytes, const ForscoreLimits& limits,
                                                   uint64_t& running_total, std::string_view name);

}  // namespace client::archives
