/*
 * Follows a font dictionary to its embedded program and returns the bytes. Both lookups end in
 * program_bytes, and an exception on the way becomes an empty result, so a damaged font looks like
 * one without a program.
 */
#include "score_reader/src/pdf/fonts/program_files.hpp"

#include <qpdf/Buffer.hh>

namespace score_reader::pdf::fonts {

namespace {

// The stream's decoded bytes within the content limit, or its raw bytes when decoding fails.
std::optional<std::vector<uint8_t>> program_bytes(Handle stream) {
  try {
    if (!stream.isStream()) return std::nullopt;
    if (auto decoded = decode_stream(stream, kContentLimit))
      return std::vector<uint8_t>(decoded->begin(), decoded->end());
    auto raw = stream.getRawStreamData();
    if (!raw) return std::nullopt;
    return std::vector<uint8_t>(raw->getBuffer(), raw->getBuffer() + raw->getSize());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<uint8_t>> descendant_file(Handle font) {
  try {
    Handle list = entry(font, "/DescendantFonts");
    if (!list.isArray() || list.getArrayNItems() == 0) return std::nullopt;
    Handle d = deref(list.getArrayItem(0));
    if (!is_dict(d)) return std::nullopt;
    Handle map = entry(d, "/CIDToGIDMap");
    // A missing or null map counts as Identity too. With any other map the CIDs need not be the
    // program's glyph ids.
    if (map.isInitialized() && !map.isNull() && !(map.isName() && map.getName() == "/Identity")) return std::nullopt;
    Handle descriptor = entry(d, "/FontDescriptor");
    if (!is_dict(descriptor)) return std::nullopt;
    Handle program = entry(descriptor, "/FontFile2");
    // FontFile3 is tried only when FontFile2 is absent or null; a FontFile2 that is present but
    // not a stream gives no result.
    if (!program.isInitialized() || program.isNull()) program = entry(descriptor, "/FontFile3");
    return program_bytes(program);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::vector<uint8_t>> truetype_file(Handle font) {
  try {
    Handle descriptor = entry(font, "/FontDescriptor");
    if (!is_dict(descriptor)) return std::nullopt;
    return program_bytes(entry(descriptor, "/FontFile2"));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace score_reader::pdf::fonts
