/*
 * Builds a packed score in memory as ZIP bytes. Each entry added to a ZipWriter appends its local
 * header and content to one buffer and its directory record to another; finishing joins the two
 * and closes them with the end record. Entries appear in the archive in the order they were added.
 */
#include "score_reader/src/musicxml/mxl.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace score_reader::musicxml::mxl {

namespace {

// Low byte first, as ZIP stores its numbers: u32 of 0x04034B50 gives the bytes 50 4B 03 04.
void u16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v & 0xFF));
  b.push_back(uint8_t((v >> 8) & 0xFF));
}
void u32(Bytes& b, uint32_t v) {
  u16(b, v & 0xFFFF);
  u16(b, v >> 16);
}
void bytes(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// One raw deflate stream (no zlib header or trailer) at level 9, fed and drained in pieces
// that stay in the processor's caches.
Bytes deflated(std::string_view in) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out;
  constexpr std::size_t kPiece = 1 << 16;
  uint8_t buf[kPiece];
  std::size_t at = 0;
  int flush = Z_NO_FLUSH;
  do {
    std::size_t n = std::min(kPiece, in.size() - at);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + at));
    z.avail_in = static_cast<uInt>(n);
    at += n;
    // The last piece, or the only one when the input is empty, is fed with Z_FINISH so the stream
    // gets its end marker.
    flush = at == in.size() ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled buffer may mean more output is waiting, so the same piece is drained
    // until some room is left over.
    do {
      z.next_out = buf;
      z.avail_out = kPiece;
      deflate(&z, flush);
      out.insert(out.end(), buf, buf + (kPiece - z.avail_out));
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return out;
}

// Day in the low five bits, month above it, then years since 1980; being fixed, it keeps the clock
// out of the archive's bytes.
constexpr uint16_t kDosDate = 0x0021;  // 1 January 1980

}  // namespace

uint32_t crc32_of(std::string_view data) {
  return static_cast<uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

void ZipWriter::add(std::string_view name, std::string_view content, bool deflate) {
  uint32_t crc = crc32_of(content);
  Bytes packed = deflate ? deflated(content) : Bytes(content.begin(), content.end());
  uint16_t flags = 0;
  // One byte outside ASCII sets the flag that marks the name as UTF-8.
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) flags = 0x0800;
  uint16_t method = deflate ? 8 : 0;
  // Taken before the local header is appended, since the directory must point at that header's
  // first byte.
  uint32_t offset = static_cast<uint32_t>(data.size());
  u32(data, 0x04034B50);
  u16(data, 20);
  u16(data, flags);
  u16(data, method);
  u16(data, 0);
  u16(data, kDosDate);
  u32(data, crc);
  u32(data, static_cast<uint32_t>(packed.size()));
  u32(data, static_cast<uint32_t>(content.size()));
  u16(data, static_cast<uint32_t>(name.size()));
  u16(data, 0);
  bytes(data, name);
  data.insert(data.end(), packed.begin(), packed.end());

  u32(central, 0x02014B50);
  u16(central, 20);
  u16(central, 20);
  u16(central, flags);
  u16(central, method);
  u16(central, 0);
  u16(central, kDosDate);
  u32(central, crc);
  u32(central, static_cast<uint32_t>(packed.size()));
  u32(central, static_cast<uint32_t>(content.size()));
  u16(central, static_cast<uint32_t>(name.size()));
  u16(central, 0);
  u16(central, 0);
  u16(central, 0);
  u16(central, 0);
  u32(central, 0);
  u32(central, offset);
  bytes(central, name);
  ++count;
}

Bytes ZipWriter::finish() const {
  Bytes out = data;
  out.insert(out.end(), central.begin(), central.end());
  u32(out, 0x06054B50);
  u16(out, 0);
  u16(out, 0);
  u16(out, count);
  u16(out, count);
  u32(out, static_cast<uint32_t>(central.size()));
  // The directory starts right after the data, so the data's size is also its offset.
  u32(out, static_cast<uint32_t>(data.size()));
  u16(out, 0);
  return out;
}

std::string container_xml(std::string_view inner_name) {
  std::string escaped;
  for (char c : inner_name) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped.push_back(c);
    }
  }
  std::string t;
  t += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  t += "<container>\n";
  t += "  <rootfiles>\n";
  t += "    <rootfile full-path=\"" + escaped + "\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n";
  t += "  </rootfiles>\n";
  t += "</container>\n";
  return t;
}

Bytes container(std::string_view inner_name, std::string_view musicxml) {
  ZipWriter w;
  // Must stay first and stored, so the media type can be read as plain text near the archive's
  // start.
  w.add("mimetype", "application/vnd.recordare.musicxml", false);
  w.add("META-INF/container.xml", container_xml(inner_name), true);
  w.add(inner_name, musicxml, true);
  return w.finish();
}

}  // namespace score_reader::musicxml::mxl
