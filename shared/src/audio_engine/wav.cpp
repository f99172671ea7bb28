/*
 * Converts between float samples in -1..1 and the bytes of a RIFF/WAVE file, and tells clip
 * formats apart by their leading tags. Encoding writes a fixed 44-byte little-endian header and
 * then the samples. Decoding walks the chunks from byte 12, remembers the fields of the latest
 * format chunk and returns at the first data chunk, so a format chunk has to come before it. The
 * integer readers check no bounds: their callers prove the range first.
 */
#include "shared/src/audio_engine/wav.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

namespace shared::audio_engine {

namespace {

// Compares exactly four bytes, so a three-letter tag needs its trailing space, as in "fmt ".
bool tag_at(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
  return b.size() >= at + 4 && std::memcmp(b.data() + at, tag, 4) == 0;
}

std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Each byte is widened before its shift; as a plain int, a high byte moved up by 24 would run into
// the sign bit.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_tag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Gives header failures their common prefix. Refusals that are whole sentences of their own go
// through base::err instead.
base::Unexpected broken(std::string_view what) { return base::err(fmt::format("Failed to decode audio: {}", what)); }

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

AudioFormat detect_audio_format(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 12 && tag_at(bytes, 0, "RIFF") && tag_at(bytes, 8, "WAVE")) return AudioFormat::Wav;
  if (bytes.size() >= 8 && tag_at(bytes, 4, "ftyp")) return AudioFormat::Mp4;
  return AudioFormat::Unknown;
}

std::vector<std::uint8_t> encode_wav_mono16(std::span<const float> samples, std::uint32_t sample_rate) {
  const auto n = static_cast<std::uint32_t>(samples.size());
  std::vector<std::uint8_t> out;
  out.reserve(44 + 2 * samples.size());
  put_tag(out, "RIFF");
  // The size field leaves out the first 8 bytes: 100 samples make a 244-byte file and the value
  // 236.
  put_u32(out, 36 + 2 * n);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);
  put_u16(out, 1);
  put_u32(out, sample_rate);
  // Bytes per second: one channel of two-byte samples, so 16000 Hz gives 32000.
  put_u32(out, sample_rate * 2);
  put_u16(out, 2);
  put_u16(out, 16);
  put_tag(out, "data");
  put_u32(out, 2 * n);
  for (float x : samples) {
    const float c = std::clamp(x, -1.0f, 1.0f);
    // The value passes through a signed type because converting a negative float straight to an
    // unsigned one is undefined. -1 becomes -32767, so -32768 is never written.
    put_u16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(c * 32767.0f)));
  }
  return out;
}

base::Result<DecodedAudio> decode_wav(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12) return broken("the file is too short to hold a WAV header");
  if (!tag_at(bytes, 0, "RIFF")) return broken("no RIFF header");
  if (!tag_at(bytes, 8, "WAVE")) return broken("not a WAVE file");
  std::size_t at = 12;
  bool have_fmt = false;
  std::uint16_t format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t size = u32_at(bytes, at + 4);
    const std::size_t body = at + 8;
    if (tag_at(bytes, at, "fmt ")) {
      // The fields read below reach up to body + 15, so both the claimed size and the bytes
      // present must cover 16.
      if (size < 16 || body + 16 > bytes.size()) return broken("the format chunk is too short");
      format = u16_at(bytes, body);
      channels = u16_at(bytes, body + 2);
      rate = u32_at(bytes, body + 4);
      bits = u16_at(bytes, body + 14);
      // An extensible chunk keeps its real format code in the first two bytes of the field at
      // offset 24. If the chunk is too short for that, the code stays 0xFFFE and is refused at the
      // data chunk.
      if (format == kFormatExtensible && size >= 40 && body + 26 <= bytes.size()) format = u16_at(bytes, body + 24);
      have_fmt = true;
    } else if (tag_at(bytes, at, "data")) {
      if (!have_fmt) return broken("the data chunk comes before any format chunk");
      if (channels == 0) return broken("the format chunk gives no channels");
      // The player resamples a clip to the output's rate: a clip claiming a rate of a few hertz
      // would grow by tens of thousands of times on the way, and none is ever recorded so.
      if (rate < kLowestWavRate || rate > kHighestWavRate)
        return broken(fmt::format("the format chunk gives a sample rate of {} Hz", rate));
      // Tested ahead of the PCM check so that the message can name floating point whatever the bit
      // depth.
      if (format == kFormatFloat) {
        return base::err(fmt::format(
            "This WAV file holds {}-bit floating-point samples, a format we do not read; only 16-bit WAV files play.",
            bits));
      }
      if (format != kFormatPcm || bits != 16) {
        if (format == kFormatPcm)
          return base::err(fmt::format(
              "This WAV file holds {}-bit samples, a format we do not read; only 16-bit WAV files play.", bits));
        return base::err(fmt::format(
            "This WAV file is stored in a format we do not read (format code {}); only 16-bit WAV files play.",
            format));
      }
      // A data chunk that claims more than the file holds is read as far as the file goes.
      const std::size_t end = std::min<std::size_t>(bytes.size(), body + std::size_t{size});
      DecodedAudio out;
      out.sample_rate = rate;
      out.channels = channels;
      out.samples.reserve((end - body) / 2);
      // A trailing odd byte is dropped: a body of 5 bytes gives 2 samples. A stored -32768 comes
      // out slightly below -1.
      for (std::size_t p = body; p + 2 <= end; p += 2)
        out.samples.push_back(static_cast<float>(static_cast<std::int16_t>(u16_at(bytes, p))) / 32767.0f);
      if (out.samples.empty()) return base::err(kEmptyRecording);
      return out;
    }
    // Chunks are padded to an even length: a chunk at 12 with size 5 puts the next one at 12 + 8 +
    // 5 + 1 = 26.
    at = body + size + (size & 1);
  }
  // Reached only when the walk met no data chunk.
  if (!have_fmt) return broken("no format chunk");
  return base::err(kEmptyRecording);
}

}  // namespace shared::audio_engine
