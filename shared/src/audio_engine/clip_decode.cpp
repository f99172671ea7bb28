/*
 * Decodes clips held in memory and derives their length, or a mono resampled copy, from the
 * result. FFmpeg is reached only through the function table that libav() fills on first use, so
 * decode_mp4 checks that table's error text before anything else. MemoryReader feeds the container
 * parser through two callbacks; packets then go to the decoder, and append_frame turns its frames
 * into interleaved floats. The duration, preparation and length functions each run a full decode,
 * so a caller needing two of them pays twice.
 */
#include "shared/src/audio_engine/clip_decode.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "shared/src/audio_engine/resample.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

namespace shared::audio_engine {

namespace {

// FFmpeg's libraries, with the hundred libraries of codecs and protocols they bring, are opened
// the first time a clip is decoded instead of when the program starts: loading and binding them
// was most of the program's own time before its first frame, and most sessions never play a
// clip. The libraries are the ones of the headers compiled against (their major versions), and
// each function keeps the type its header declares.
#define TESSALINE_LIBAV_FUNCTIONS(X)      \
  X(util, av_strerror)                    \
  X(util, av_log_set_level)               \
  X(util, av_malloc)                      \
  X(util, av_free)                        \
  X(util, av_freep)                       \
  X(util, av_frame_alloc)                 \
  X(util, av_frame_free)                  \
  X(util, av_frame_unref)                 \
  X(util, av_sample_fmt_is_planar)        \
  X(util, av_get_packed_sample_fmt)       \
  X(codec, av_packet_alloc)               \
  X(codec, av_packet_free)                \
  X(codec, av_packet_unref)               \
  X(codec, avcodec_find_decoder)          \
  X(codec, avcodec_alloc_context3)        \
  X(codec, avcodec_free_context)          \
  X(codec, avcodec_parameters_to_context) \
  X(codec, avcodec_open2)                 \
  X(codec, avcodec_send_packet)           \
  X(codec, avcodec_receive_frame)         \
  X(format, avio_alloc_context)           \
  X(format, avio_context_free)            \
  X(format, avformat_alloc_context)       \
  X(format, av_find_input_format)         \
  X(format, avformat_open_input)          \
  X(format, avformat_close_input)         \
  X(format, avformat_find_stream_info)    \
  X(format, av_find_best_stream)          \
  X(format, av_read_frame)

// Two steps are needed because # does not expand its argument: with one, the library name would
// end in the text LIBAVUTIL_VERSION_MAJOR instead of the number.
#define TESSALINE_STRINGIFY_(x) #x
#define TESSALINE_STRINGIFY(x) TESSALINE_STRINGIFY_(x)

struct Libav {
// The table's first column is ignored here; each row becomes one null pointer with the header's
// exact signature, so calls through it are type-checked like direct ones.
#define X(lib, name) decltype(&::name) name = nullptr;
  TESSALINE_LIBAV_FUNCTIONS(X)
#undef X
};

// The functions, or the sentence saying why they are missing; opened once, kept for the process.
struct LoadedLibav {
  // Complete only while `missing` is empty: a failure partway leaves the remaining pointers null.
  Libav fn;
  std::string missing;
};

LoadedLibav open_libav() {
  LoadedLibav out;
  struct Library {
    const char* soname;
    void* handle = nullptr;
  };
  // In the order they depend on each other.
  Library util{"libavutil.so." TESSALINE_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)};
  Library codec{"libavcodec.so." TESSALINE_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)};
  Library format{"libavformat.so." TESSALINE_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
  for (Library* l : {&util, &codec, &format}) {
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a decode. The
    // handles are not closed, which keeps the pointers taken from them valid.
    l->handle = dlopen(l->soname, RTLD_NOW | RTLD_LOCAL);
    if (!l->handle) {
      const char* why = dlerror();
      out.missing = fmt::format("FFmpeg's {} could not be loaded ({})", l->soname, why ? why : "not found");
      return out;
    }
  }
// The first column now names one of the local variables util, codec or format, so those names must
// match the table. A row added under the wrong library may fail at this lookup, which makes every
// MP4 decode fail.
#define X(lib, name)                                                                \
  out.fn.name = reinterpret_cast<decltype(&::name)>(dlsym(lib.handle, #name));      \
  if (!out.fn.name) {                                                               \
    out.missing = fmt::format("FFmpeg's {} has no function {}", lib.soname, #name); \
    return out;                                                                     \
  }
  TESSALINE_LIBAV_FUNCTIONS(X)
#undef X
  // FFmpeg's own log lines stay quiet: what goes wrong is told by the texts below.
  out.fn.av_log_set_level(AV_LOG_QUIET);
  return out;
}

const LoadedLibav& libav() {
  // Initialisation of a local static runs once even when threads race to it. A failed load is kept
  // as well, so later calls report the same text without trying again.
  static const LoadedLibav loaded = open_libav();
  return loaded;
}

std::string av_text(const Libav& av, int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av.av_strerror(code, buf, sizeof buf);
  return buf;
}

// `at` never passes bytes.size(); read_packet's unsigned subtraction relies on that. FFmpeg holds
// a pointer to this object, so it must outlive the I/O context.
struct MemoryReader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// Copies up to `size` bytes and advances. With 100000 bytes and requests of 65536, the calls
// return 65536, then 34464, then AVERROR_EOF; the end needs that code because 0 is not a valid way
// to signal it.
int read_packet(void* opaque, std::uint8_t* buf, int size) {
  auto* r = static_cast<MemoryReader*>(opaque);
  const std::size_t left = r->bytes.size() - r->at;
  if (left == 0) return AVERROR_EOF;
  const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(size));
  std::memcpy(buf, r->bytes.data() + r->at, n);
  r->at += n;
  return static_cast<int>(n);
}

std::int64_t seek_packet(void* opaque, std::int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(opaque);
  const auto size = static_cast<std::int64_t>(r->bytes.size());
  // A size query moves nothing. It has to be caught first, since its low two bits are zero and the
  // code below would take it for an absolute seek.
  if (whence == AVSEEK_SIZE) return size;
  std::int64_t to = offset;
  // The mask drops extra flags such as AVSEEK_FORCE. In 1000 bytes, offset -8 from SEEK_END gives
  // 992; a target of exactly 1000 is allowed and makes the next read report the end. A refused
  // seek leaves the position as it was.
  if ((whence & 3) == SEEK_CUR) to += static_cast<std::int64_t>(r->at);
  if ((whence & 3) == SEEK_END) to += size;
  if (to < 0 || to > size) return AVERROR(EINVAL);
  r->at = static_cast<std::size_t>(to);
  return to;
}

// Appends the frame's samples interleaved as 32-bit floats.
void append_frame(const Libav& av, const AVFrame* f, std::vector<float>& out) {
  const int ch = f->ch_layout.nb_channels;
  const int n = f->nb_samples;
  const auto fmt = static_cast<AVSampleFormat>(f->format);
  const bool planar = av.av_sample_fmt_is_planar(fmt) != 0;
  auto value = [&](int s, int c) -> float {
    // Planar formats keep one array per channel, packed ones a single array of whole frames. For
    // stereo, s = 3 and c = 1 reads element 3 of plane 1 when planar, element 7 of plane 0 when
    // packed.
    const int plane = planar ? c : 0;
    const int index = planar ? s : s * ch + c;
    const std::uint8_t* d = f->extended_data[plane];
    switch (av.av_get_packed_sample_fmt(fmt)) {
      case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(d)[index];
      case AV_SAMPLE_FMT_DBL: return static_cast<float>(reinterpret_cast<const double*>(d)[index]);
      // Integer formats are divided by the size of their negative limit, so -32768 becomes -1.0
      // and 32767 stays just below 1.0. Unsigned 8-bit is centred first: 128 is silence.
      case AV_SAMPLE_FMT_S16: return static_cast<float>(reinterpret_cast<const std::int16_t*>(d)[index]) / 32768.0f;
      case AV_SAMPLE_FMT_S32:
        return static_cast<float>(static_cast<double>(reinterpret_cast<const std::int32_t*>(d)[index]) / 2147483648.0);
      case AV_SAMPLE_FMT_U8: return (static_cast<float>(d[index]) - 128.0f) / 128.0f;
      default: return 0.0f;
    }
  };
  out.reserve(out.size() + static_cast<std::size_t>(n) * static_cast<std::size_t>(ch));
  for (int s = 0; s < n; ++s)
    for (int c = 0; c < ch; ++c) out.push_back(value(s, c));
}

}  // namespace

base::Result<DecodedAudio> decode_mp4(std::span<const std::uint8_t> bytes) {
  const LoadedLibav& loaded = libav();
  if (!loaded.missing.empty()) return base::err(fmt::format("M4A probe failed: {}", loaded.missing));
  const Libav& av = loaded.fn;
  constexpr int kBuffer = 65536;
  MemoryReader reader{bytes, 0};
  // The buffer must come from FFmpeg's allocator, because the I/O layer may free or replace it.
  auto* buffer = static_cast<std::uint8_t*>(av.av_malloc(kBuffer));
  if (buffer == nullptr) return base::err("M4A probe failed: out of memory");
  AVIOContext* io = av.avio_alloc_context(buffer, kBuffer, 0, &reader, &read_packet, nullptr, &seek_packet);
  if (io == nullptr) {
    av.av_free(buffer);
    return base::err("M4A probe failed: out of memory");
  }
  auto free_io = [&av](AVIOContext* p) {
    // Frees the buffer the context holds now, which may no longer be the one allocated above;
    // avio_context_free leaves it alone.
    av.av_freep(&p->buffer);
    av.avio_context_free(&p);
  };
  std::unique_ptr<AVIOContext, decltype(free_io)> io_owner(io, free_io);
  AVFormatContext* raw = av.avformat_alloc_context();
  raw->pb = io;
  // Tells FFmpeg that the I/O context belongs to the caller, so closing the input does not close
  // it as well.
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  const AVInputFormat* hint = av.av_find_input_format("m4a");
  // The name is only a label, since reading goes through `pb`. On failure this call frees the
  // format context itself, which is why its owner is created only afterwards.
  if (int rc = av.avformat_open_input(&raw, "clip.m4a", hint, nullptr); rc < 0)
    return base::err(fmt::format("M4A probe failed: {}", av_text(av, rc)));
  auto close_fmt = [&av](AVFormatContext* p) { av.avformat_close_input(&p); };
  // Declared after io_owner and therefore destroyed before it: the input is closed while its I/O
  // context still exists.
  std::unique_ptr<AVFormatContext, decltype(close_fmt)> fmt_owner(raw, close_fmt);
  if (int rc = av.avformat_find_stream_info(raw, nullptr); rc < 0)
    return base::err(fmt::format("M4A probe failed: {}", av_text(av, rc)));
  const int track = av.av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (track < 0) return base::err("M4A: no default track");
  const AVCodecParameters* par = raw->streams[track]->codecpar;
  if (par->sample_rate <= 0) return base::err("M4A: no sample rate in track");
  if (par->codec_id != AV_CODEC_ID_AAC) return base::err("AAC decoder init failed: the track is not AAC");
  const AVCodec* codec = av.avcodec_find_decoder(par->codec_id);
  if (codec == nullptr) return base::err("AAC decoder init failed: no AAC decoder is available");
  auto free_ctx = [&av](AVCodecContext* p) { av.avcodec_free_context(&p); };
  std::unique_ptr<AVCodecContext, decltype(free_ctx)> ctx(av.avcodec_alloc_context3(codec), free_ctx);
  if (!ctx) return base::err("AAC decoder init failed: out of memory");
  if (int rc = av.avcodec_parameters_to_context(ctx.get(), par); rc < 0)
    return base::err(fmt::format("AAC decoder init failed: {}", av_text(av, rc)));
  if (int rc = av.avcodec_open2(ctx.get(), codec, nullptr); rc < 0)
    return base::err(fmt::format("AAC decoder init failed: {}", av_text(av, rc)));

  auto free_pkt = [&av](AVPacket* p) { av.av_packet_free(&p); };
  auto free_frame = [&av](AVFrame* p) { av.av_frame_free(&p); };
  std::unique_ptr<AVPacket, decltype(free_pkt)> pkt(av.av_packet_alloc(), free_pkt);
  std::unique_ptr<AVFrame, decltype(free_frame)> frame(av.av_frame_alloc(), free_frame);
  DecodedAudio out;
  out.sample_rate = static_cast<std::uint32_t>(par->sample_rate);
  // At least 1, so that the count can serve as a divisor.
  out.channels = static_cast<std::uint16_t>(std::max(par->ch_layout.nb_channels, 1));
  // Takes every frame the decoder has ready. Wanting more input and having reached the end both
  // count as success; corrupt data is logged and ends only this round, while other errors end the
  // whole decode.
  auto drain = [&]() -> base::Result<bool> {
    while (true) {
      const int rc = av.avcodec_receive_frame(ctx.get(), frame.get());
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc == AVERROR_INVALIDDATA) {
        std::fprintf(stderr, "AAC decode warning: %s\n", av_text(av, rc).c_str());
        return true;
      }
      if (rc < 0) return base::err(fmt::format("AAC decode error: {}", av_text(av, rc)));
      // The decoded frame's count replaces the container's, because append_frame interleaves by
      // the frame's own layout.
      out.channels = static_cast<std::uint16_t>(std::max(frame->ch_layout.nb_channels, 1));
      append_frame(av, frame.get(), out.samples);
      av.av_frame_unref(frame.get());
    }
  };
  while (av.av_read_frame(raw, pkt.get()) >= 0) {
    // Packets of other streams must still be released before the next read reuses the packet.
    if (pkt->stream_index != track) {
      av.av_packet_unref(pkt.get());
      continue;
    }
    const int rc = av.avcodec_send_packet(ctx.get(), pkt.get());
    // The decoder keeps its own reference to the data, so the packet can be released before the
    // result is looked at, on every path.
    av.av_packet_unref(pkt.get());
    if (rc == AVERROR_INVALIDDATA) {
      std::fprintf(stderr, "AAC decode warning: %s\n", av_text(av, rc).c_str());
      continue;
    }
    if (rc < 0 && rc != AVERROR(EAGAIN)) return base::err(fmt::format("AAC decode error: {}", av_text(av, rc)));
    if (auto d = drain(); !d) return base::err(d.error());
  }
  // A null packet signals the end of input, and the decoder then hands out the frames it was still
  // holding back. Without it the end of the clip could be lost.
  av.avcodec_send_packet(ctx.get(), nullptr);
  if (auto d = drain(); !d) return base::err(d.error());
  if (out.samples.empty()) return base::err("M4A audio: no samples decoded — file may be corrupt or empty");
  return out;
}

base::Result<DecodedAudio> decode_audio_samples(std::span<const std::uint8_t> bytes) {
  if (detect_audio_format(bytes) == AudioFormat::Mp4) return decode_mp4(bytes);
  return decode_wav(bytes);
}

std::optional<float> clip_duration_secs(std::span<const std::uint8_t> bytes) {
  auto d = decode_audio_samples(bytes);
  if (!d || d->sample_rate == 0) return std::nullopt;
  // For stereo, 96000 samples are 48000 frames, which at 48000 Hz last 1 second.
  const std::size_t frames = d->samples.size() / std::max<std::uint16_t>(d->channels, 1);
  return static_cast<float>(frames) / static_cast<float>(d->sample_rate);
}

base::Result<void> prepare_clip_into(std::span<const std::uint8_t> bytes, std::uint32_t rate, HeldSamples& out) {
  auto d = decode_audio_samples(bytes);
  // A failed decode returns before `out` is touched, so the buffer keeps its earlier contents.
  if (!d) return base::err(d.error());
  // Mixed down before resampling: interleaved frames resampled as one stream would play at the
  // wrong speed.
  if (d->channels > 1) d->samples = mix_to_mono(d->samples, d->channels);
  // The size must come from resampled_length with these same arguments: resample_range then writes
  // every element, and none of the uncleared memory is left showing.
  out.resize_for_overwrite(resampled_length(d->samples.size(), d->sample_rate, rate));
  resample_range(d->samples, d->sample_rate, rate, 0, out.samples());
  return base::ok();
}

base::Result<std::size_t> prepared_length(std::span<const std::uint8_t> bytes, std::uint32_t rate) {
  auto d = decode_audio_samples(bytes);
  if (!d) return base::err(d.error());
  // Must agree with the frame count mix_to_mono yields, including the dropped incomplete frame, or
  // the length would differ from what prepare_clip_into produces.
  const std::size_t frames = d->samples.size() / std::max<std::uint16_t>(d->channels, 1);
  return resampled_length(frames, d->sample_rate, rate);
}

}  // namespace shared::audio_engine
