/*
 * Checks that bytes are UTF-8, words decoding and stream failures as sentences, and gathers output
 * in a fixed buffer before it reaches a stream. In the sink, small pieces collect until one no
 * longer fits; then flush passes the buffer to write_out, the one place that touches the stream.
 * The first failed write sets a flag that turns every later call into a no-op.
 */
#include "base/src/codec_templates.hpp"

#include <cerrno>
#include <cstring>

namespace base::codec_detail {

bool valid_utf8(const uint8_t* p, std::size_t n) noexcept {
  const uint8_t* end = p + n;
  while (p < end) {
    // ASCII runs, eight bytes at a time.
    while (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      // The mask tests the top bit of all eight bytes at once, so byte order does not matter.
      if (w & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p >= end) break;
    const uint8_t c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;  // a continuation byte, an overlong lead (C0, C1) or F5..FF
    }
    // Checked before the continuation bytes are read, so a sequence cut short is refused without
    // reading past the end.
    if (static_cast<std::size_t>(end - p) < len) return false;
    for (std::size_t i = 1; i < len; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms and surrogates: ED A0 80 decodes to 0xD800.
    if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return false;
    // The lead F4 can still overshoot: F4 90 80 80 gives 0x110000.
    if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
    p += len;
  }
  return true;
}

std::string failure_text(DecodeFailure f, uint64_t detail, uint64_t count) {
  switch (f) {
    case DecodeFailure::end_of_input: return "The data ended before the value was complete.";
    case DecodeFailure::bad_option_tag:
      return "An optional value's tag byte was " + std::to_string(detail) +
             "; only 0 (absent) and 1 (present) are valid.";
    case DecodeFailure::bad_bool:
      return "A true-or-false value's byte was " + std::to_string(detail) + "; only 0 (false) and 1 (true) are valid.";
    case DecodeFailure::bad_utf8: return "A text string in the data is not valid UTF-8.";
    case DecodeFailure::bad_variant_index:
      // The annotation readers show this wording as it stands ("variant index 0 <= i < 5").
      return "invalid value: integer `" + std::to_string(detail) + "`, expected variant index 0 <= i < " +
             std::to_string(count);
    case DecodeFailure::trailing_bytes:
      return "The data has " + std::to_string(count) + (count == 1 ? " byte" : " bytes") +
             " left over after the value.";
  }
  return "The data could not be read.";
}

std::string stream_error_text(int saved_errno) {
  if (saved_errno != 0) return std::string("Could not write the data: ") + std::strerror(saved_errno) + ".";
  return "Could not write the data: the output stream failed.";
}

void StreamSink::bytes(const void* s, std::size_t k) {
  if (failed_) return;
  if (k <= sizeof(buf_) - used_) {
    if (k) std::memcpy(buf_ + used_, s, k);
    used_ += k;
    return;
  }
  flush();
  if (failed_) return;
  // The buffer is empty here, so a large piece can go straight out without overtaking earlier
  // bytes.
  if (k <= sizeof(buf_) / 2) {
    std::memcpy(buf_, s, k);
    used_ = k;
  } else {
    write_out(s, k);
  }
}

void StreamSink::flush() {
  if (failed_ || used_ == 0) return;
  write_out(buf_, used_);
  used_ = 0;
}

void StreamSink::write_out(const void* s, std::size_t k) {
  if (failed_ || k == 0) return;
  // Cleared so an older error is not blamed; if it stays 0, stream_error_text gives its general
  // sentence.
  errno = 0;
  os_.write(static_cast<const char*>(s), static_cast<std::streamsize>(k));
  if (!os_) {
    failed_ = true;
    errno_ = errno;
  }
}

}  // namespace base::codec_detail
