/*
 * Converts the archive header to and from JSON through the base codec, and grades a library
 * entry's text before it is read in full.
 */
#include "client/src/archives/archives_codec.hpp"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "base/src/json_codec.hpp"
#include "base/src/json_value.hpp"

TESSALINE_JSON_CODEC(client::archives::TspakHeader)

namespace client::archives {

std::string write_header(const TspakHeader& header) { return base::json::write(header); }

base::Result<TspakHeader> read_header(std::string_view text) { return base::json::read<TspakHeader>(text); }

LibraryText library_text_kind(std::string_view text) {
  // A text that is not JSON comes back discarded.
  const nlohmann::json value = base::json::parse_value(text);
  if (value.is_discarded()) return LibraryText::NotJson;
  if (value.is_object() && value.contains("version")) {
    const auto& v = value["version"];
    // The signed value is checked for being at least 0 before it is read as unsigned. So 2 gives
    // Newer, while 1, -3, 2.5 or "2" give Readable.
    if ((v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0)) && v.get<uint64_t>() > 1)
      return LibraryText::Newer;
  }
  return LibraryText::Readable;
}

}  // namespace client::archives
