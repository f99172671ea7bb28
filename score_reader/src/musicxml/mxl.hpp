#pragma once
// The packed MusicXML container: a ZIP archive whose first entry, stored, names the media type,
// whose "META-INF/container.xml" points at the score, and whose third entry holds the score.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace score_reader::musicxml::mxl {

using Bytes = std::vector<uint8_t>;

// An archive under construction, in memory: local headers and data, central headers, entries.
struct ZipWriter {
  Bytes data;
  Bytes central;
  uint16_t count = 0;
  // Appends one entry, stored or as one raw deflate stream at the best compression.
  void add(std::string_view name, std::string_view content, bool deflate);
  // The whole archive: data, central directory, end record.
  Bytes finish() const;
};

// The container text that names the score entry (the name XML-escaped).
std::string container_xml(std::string_view inner_name);

// The whole ".mxl" archive for one MusicXML text under its inner file name.
Bytes container(std::string_view inner_name, std::string_view musicxml);

// The standard ZIP checksum.
uint32_t crc32_of(std::string_view data);

}  // namespace score_reader::musicxml::mxl
