// Clip decoding (our WAV reader, FFmpeg's AAC decoder), resampling, input mixdown and the WAV
// takes, checked against fixtures made with ffmpeg and against sox and Python's wave module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "shared/src/audio_engine/clip_decode.hpp"
#include "shared/src/audio_engine/mono_input.hpp"
#include "shared/src/audio_engine/held_samples.hpp"
#include "shared/src/audio_engine/resample.hpp"
#include "shared/src/audio_engine/wav.hpp"
#include "tests/support/run_tool.hpp"

namespace ae = shared::audio_engine;

namespace {

// A file that cannot be opened gives an empty vector and no error here, so the failure surfaces in
// the checks of the decoded clip.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::filesystem::path fixture(const char* name) {
  return std::filesystem::path(TESSALINE_SOURCE_DIR) / "shared/tests/fixtures/audio" / name;
}

// The process id in the folder name keeps test runs at the same time from overwriting each other's
// files.
std::filesystem::path temp_file(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("tessaline-audio-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

void write_bytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The frequency of the strongest bin of a power-of-two FFT over the first 2^k samples.
double peak_frequency(const std::vector<float>& s, std::uint32_t rate) {
  // The largest power of two that fits: 8000 samples give 4096, and the rest is ignored. The input
  // must hold at least one sample, since n starts at 1 and n samples are read.
  std::size_t n = 1;
  while (n * 2 <= s.size()) n *= 2;
  std::vector<std::complex<double>> a(n);
  for (std::size_t i = 0; i < n; ++i) a[i] = s[i];
  // Puts the samples in bit-reversed order, which the in-place passes below need. j is i with its
  // bits mirrored: for n = 8, 1 trades places with 4 and 3 with 6. The test i < j makes each pair
  // swap once; a second swap would undo the first.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each pass joins neighbouring transforms of half the length into one of length `len`, from
  // pairs up to the whole input. u and v are both taken before either slot is written, because the
  // results go back into the same two places.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2 * M_PI / static_cast<double>(len);
    for (std::size_t i = 0; i < n; i += len)
      for (std::size_t k = 0; k < len / 2; ++k) {
        const auto w = std::polar(1.0, ang * static_cast<double>(k));
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
  }
  // Bin 0 is skipped, as it holds the constant offset and not a tone. For real input the upper
  // half mirrors the lower one, so the search stops at n / 2.
  std::size_t best = 1;
  for (std::size_t k = 1; k < n / 2; ++k)
    if (std::abs(a[k]) > std::abs(a[best])) best = k;
  // Neighbouring bins lie rate / n apart, which limits the precision: at 16000 Hz and n = 4096
  // that is about 3.9 Hz.
  return static_cast<double>(best) * rate / static_cast<double>(n);
}

// A WAV header of any format code and bit depth, followed by `data_bytes` zero bytes.
std::vector<std::uint8_t> wav_with(std::uint16_t format, std::uint16_t bits, std::uint16_t channels,
                                   std::uint32_t data_bytes, std::uint32_t rate = 16000) {
  std::vector<std::uint8_t> b;
  // Numbers go in lowest byte first, as RIFF files require, whatever the machine's order.
  auto u16 = [&](std::uint16_t v) { b.push_back(v & 0xFF), b.push_back(v >> 8); };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
  };
  // The RIFF size leaves out its own first 8 bytes, so a 44-byte header counts for 36. The format
  // chunk is 16 bytes long; code 1 means integer samples and 3 floating point.
  tag("RIFF"), u32(36 + data_bytes), tag("WAVE"), tag("fmt "), u32(16), u16(format), u16(channels), u32(rate);
  // Bytes per second, then bytes per frame: 16-bit mono at 16000 Hz gives 32000 and 2.
  u32(rate * channels * bits / 8), u16(static_cast<std::uint16_t>(channels * bits / 8)), u16(bits), tag("data");
  u32(data_bytes);
  b.resize(b.size() + data_bytes, 0);
  return b;
}

}  // namespace

TEST(Resample, DownAndUpFollowTheBoxAndLinearRules) {
  std::vector<float> in(480);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i);
  // Each output is the mean of three inputs: 3i, 3i + 1 and 3i + 2 average to 3i + 1.
  const auto down = ae::resample(in, 48000, 16000);
  ASSERT_EQ(down.size(), 160u);
  for (std::size_t i = 0; i < down.size(); ++i) EXPECT_FLOAT_EQ(down[i], static_cast<float>(3 * i + 1)) << i;

  // Outputs fall half an input apart, so every other one is the midpoint of two neighbours. After
  // the last input there is nothing to lean towards, and 3 is repeated.
  const auto up = ae::resample(std::vector<float>{0, 1, 2, 3}, 16000, 32000);
  EXPECT_EQ(up, (std::vector<float>{0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3}));

  // 44100 -> 16000: windows of two or three inputs, every input used once.
  std::vector<float> ones(44100, 1.0f);
  // The mean of ones is 1 for a window of any width, so a wrong divisor or a read past the end
  // shows up as another value.
  const auto odd = ae::resample(ones, 44100, 16000);
  EXPECT_EQ(odd.size(), 16000u);
  for (float v : odd) ASSERT_FLOAT_EQ(v, 1.0f);
}

TEST(Resample, WholeRatiosMatchTheGeneralBoxRule) {
  // The general rule written out plainly, for rates whose ratio is whole.
  auto plain = [](const std::vector<float>& in, std::uint32_t f, std::uint32_t t) {
    const std::size_t n = in.size();
    // The length is rounded down: 1001 inputs at half the rate give 500 outputs.
    const auto m = static_cast<std::size_t>(static_cast<double>(t) / f * static_cast<double>(n));
    const double r = static_cast<double>(f) / t;
    std::vector<float> out(m);
    for (std::size_t i = 0; i < m; ++i) {
      auto a = static_cast<std::size_t>(std::floor(r * static_cast<double>(i)));
      auto b = static_cast<std::size_t>(std::floor(r * static_cast<double>(i + 1)));
      // Keeps the window at least one input wide and inside the input, so the division by b - a
      // cannot be by zero.
      b = std::min(std::max(b, a + 1), n);
      a = std::min(a, n - 1);
      float sum = 0;
      for (std::size_t k = a; k < b; ++k) sum += in[k];
      out[i] = sum / static_cast<float>(b - a);
    }
    return out;
  };
  std::vector<float> in(1001);
  // A fixed seed gives the same noise on every run, so a failure can be repeated. The unsigned
  // multiplication may overflow; it wraps by definition.
  std::uint32_t seed = 7;
  for (float& x : in) {
    seed = seed * 1664525u + 1013904223u;
    // The shift leaves 24 bits, which a float holds exactly; dividing by 2^24 and taking off 0.5
    // gives values from -0.5 to just under 0.5.
    x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  }
  // The results are compared exactly, so adding a window's samples in another order can already
  // fail the test. 48000 to 44100 is a ratio of about 1.088, with windows of one or two inputs.
  for (auto [f, t] :
       {std::pair{48000u, 16000u}, std::pair{96000u, 16000u}, std::pair{44100u, 22050u}, std::pair{48000u, 44100u}})
    EXPECT_EQ(ae::resample(in, f, t), plain(in, f, t)) << f << " -> " << t;
}

TEST(Resample, PiecesIntoOneSmallBufferGiveTheSamplesOfTheWhole) {
  std::vector<float> in(10007);
  std::uint32_t seed = 11;
  for (float& x : in) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  }
  for (auto [f, t] : {std::pair{48000u, 16000u}, std::pair{44100u, 16000u}, std::pair{16000u, 48000u},
                      std::pair{22050u, 44100u}, std::pair{16000u, 16000u}}) {
    const std::vector<float> whole = ae::resample(in, f, t);
    // The length worked out in advance must equal the real one, since callers size their buffers
    // by it, as the held clip below does.
    ASSERT_EQ(whole.size(), ae::resampled_length(in.size(), f, t));
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1600}, std::size_t{4099}}) {
      // -9 lies outside the range of the input, so a sample left unwritten in the buffer cannot
      // pass for a real one.
      std::vector<float> joined, buf(piece, -9.0f);
      for (std::size_t first = 0; first < whole.size(); first += piece) {
        ae::resample_range(in, f, t, first, buf);
        // The last piece may fill just part of the buffer: 48000 to 16000 gives 3335 samples, in
        // pieces of 1600, 1600 and 135. What lies behind those 135 is not looked at.
        const std::size_t got = std::min(piece, whole.size() - first);
        joined.insert(joined.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got));
      }
      EXPECT_EQ(joined, whole) << f << " -> " << t << " in pieces of " << piece;
    }
    // A buffer kept from a longer result is reused and cut to the new length.
    std::vector<float> kept(whole.size() + 500, 3.0f);
    ae::resample_into(in, f, t, kept);
    EXPECT_EQ(kept, whole);
  }
}

TEST(HeldSamples, AWholeClipIsResampledIntoItAndItsRoomIsKept) {
  // Ten minutes at 48 kHz, as a held clip is: large enough for the big-page mapping.
  std::vector<float> in(std::size_t{48000} * 600);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i % 977) / 977.0f - 0.5f;
  const std::vector<float> whole = ae::resample(in, 48000, 16000);
  ae::HeldSamples held;
  // The room has to be made first: `resample_range` fills the span it is given and cannot lengthen
  // it.
  held.resize_for_overwrite(whole.size());
  ae::resample_range(in, 48000, 16000, 0, held.samples());
  // Has to stop the test on a mismatch, because the comparison below takes no end for the held
  // samples and would read past them.
  ASSERT_EQ(held.size(), whole.size());
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), held.samples().begin()));
  // A shorter clip reuses the room; a clip of the same size again still fits it.
  const float* room = held.samples().data();
  const std::size_t capacity = held.capacity();
  const std::vector<float> shorter(in.begin(), in.begin() + 4801);
  held.resize_for_overwrite(ae::resampled_length(shorter.size(), 44100, 16000));
  ae::resample_range(shorter, 44100, 16000, 0, held.samples());
  EXPECT_EQ(held.samples().data(), room);
  EXPECT_EQ(held.capacity(), capacity);
  const std::vector<float> expected = ae::resample(shorter, 44100, 16000);
  // With both ends given, the lengths are compared too, so samples left over from the longer clip
  // would be noticed.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), held.samples().begin(), held.samples().end()));
  held.resize_for_overwrite(whole.size());
  EXPECT_EQ(held.samples().data(), room);
  // Moved, the samples go with it and the source is empty.
  ae::HeldSamples moved = std::move(held);
  // The same address as before shows that the room itself changed hands and the samples were not
  // copied.
  EXPECT_EQ(moved.samples().data(), room);
  EXPECT_EQ(held.size(), 0u);
  // A small buffer comes from the heap and works the same.
  ae::HeldSamples small;
  small.resize_for_overwrite(3);
  // Three windows of three: 3, 6, 9 average to 6, then 1, 2, 3 to 2, and 4, 5, 6 to 5.
  ae::resample_range(std::vector<float>{3, 6, 9, 1, 2, 3, 4, 5, 6}, 48000, 16000, 0, small.samples());
  EXPECT_EQ(std::vector<float>(small.samples().begin(), small.samples().end()), (std::vector<float>{6, 2, 5}));
}

TEST(Resample, EqualOrZeroRatesCopyAndEmptyStaysEmpty) {
  const std::vector<float> in{0.1f, -0.2f, 0.3f};
  EXPECT_EQ(ae::resample(in, 16000, 16000), in);
  // A rate of 0 allows no ratio, so the samples come back as they are instead of failing.
  EXPECT_EQ(ae::resample(in, 0, 16000), in);
  EXPECT_EQ(ae::resample(in, 16000, 0), in);
  EXPECT_TRUE(ae::resample({}, 48000, 16000).empty());
}

TEST(MonoMixer, ConvertsEachFormatAndMixesWholeFrames) {
  ae::MonoMixer two(2);
  const float f[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
  // The count is in samples, not frames: five samples on two channels are two whole frames and one
  // left over.
  const auto mixed = two.mix(f, 5, ae::SampleFormat::F32);
  ASSERT_EQ(mixed.size(), 2u);  // the lone 1.0 is dropped
  EXPECT_FLOAT_EQ(mixed[0], 0.3f);
  EXPECT_FLOAT_EQ(mixed[1], 0.7f);

  ae::MonoMixer one(0);  // no channels reported: mixed as one
  const std::int16_t s[] = {-32768, 32767};
  auto i16 = one.mix(s, 2, ae::SampleFormat::I16);
  ASSERT_EQ(i16.size(), 2u);
  // Samples are divided by 32767, so the highest value gives exactly 1 and the lowest, -32768,
  // lands slightly below -1.
  EXPECT_NEAR(i16[0], -1.0000305f, 1e-7);
  EXPECT_EQ(i16[1], 1.0f);
  const std::uint16_t u[] = {0, 65535};
  auto u16 = one.mix(u, 2, ae::SampleFormat::U16);
  EXPECT_EQ(u16[0], -1.0f);
  EXPECT_EQ(u16[1], 1.0f);
  // A format the mixer does not know yields no samples rather than noise.
  EXPECT_TRUE(one.mix(u, 2, ae::SampleFormat::Other).empty());
}

TEST(MonoMixer, KeepsItsScratchCapacityBetweenBuffers) {
  ae::MonoMixer m(1, 256);
  std::vector<float> buf(200, 0.5f);
  // Read before the first mix, so growth in the very first call would be caught as well.
  const std::size_t cap = m.capacity();
  for (int i = 0; i < 10; ++i) (void)m.mix(buf.data(), buf.size(), ae::SampleFormat::F32);
  EXPECT_EQ(m.capacity(), cap);
}

TEST(WavTake, HeaderAndSamplesMatchTheFixedLayoutAndSoxAndPython) {
  std::vector<float> s{0.0f, 0.5f, -1.0f, 1.5f, -1.5f, 0.25f};
  const auto bytes = ae::encode_wav_mono16(s, 16000);
  ASSERT_EQ(bytes.size(), 44u + 12u);
  // The size 48 is 36 plus 12 bytes of samples. 0x3E80 is the rate of 16000 and 0x7D00 the 32000
  // bytes per second; then come 2 bytes per frame, 16 bits and the 12 data bytes.
  const unsigned char head[] = {'R', 'I', 'F', 'F', 48, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm', 't',
                                ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x80, 0x3E, 0,   0,   0,   0x7D,
                                0,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  12,   0,   0,   0};
  EXPECT_EQ(std::memcmp(bytes.data(), head, 44), 0);
  std::int16_t v[6];
  std::memcpy(v, bytes.data() + 44, 12);
  // Samples are limited to -1..1, multiplied by 32767 and cut towards zero: 0.5 gives 16383.5 and
  // so 16383, and 1.5 gives the same as 1. -32768 does not occur.
  EXPECT_EQ(std::vector<std::int16_t>(v, v + 6), (std::vector<std::int16_t>{0, 16383, -32767, 32767, -32767, 8191}));

  const auto path = temp_file("take.wav");
  write_bytes(path, bytes);
  ASSERT_TRUE(test_support::require_tool("sox"));
  auto info = test_support::run_tool({"soxi", "-r", path.string()});
  EXPECT_EQ(info.out, "16000\n") << info.err;
  auto samples = test_support::run_tool({"soxi", "-s", path.string()});
  EXPECT_EQ(samples.out, "6\n");
  ASSERT_TRUE(test_support::require_tool("python3"));
  auto py = test_support::run_tool(
      {"python3", "-c",
       "import wave,sys,struct\nw=wave.open(sys.argv[1])\nprint(w.getnchannels(),w.getsampwidth(),w.getframerate(),"
       "struct.unpack('<6h',w.readframes(6)))",
       path.string()});
  // One channel, two bytes a sample and the rate, then the same six values as above, read by a
  // reader that is not ours.
  EXPECT_EQ(py.out, "1 2 16000 (0, 16383, -32767, 32767, -32767, 8191)\n") << py.err;
}

TEST(DecodeWav, ReadsOurTakesAndTellsWhatItCannotRead) {
  const std::vector<float> s{0.5f, -0.5f};
  auto back = ae::decode_audio_samples(ae::encode_wav_mono16(s, 16000));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->sample_rate, 16000u);
  ASSERT_EQ(back->samples.size(), 2u);
  // 0.5 was stored as 16383 and is divided by 32767 again, so it comes back slightly smaller than
  // it went in.
  EXPECT_FLOAT_EQ(back->samples[0], 16383.0f / 32767.0f);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string error;
  };
  // A complete RIFF header whose size of 4 covers just the word WAVE, with no chunk after it.
  std::vector<std::uint8_t> riff_only{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  // The messages are compared whole, so a change of wording has to be made here too. Bytes with no
  // known tag at all are reported as a WAV as well, as the row of seven bytes shows.
  const Case cases[] = {
      {"no format chunk", riff_only, "Failed to decode audio: no format chunk"},
      {"seven bytes", {1, 2, 3, 4, 5, 6, 7}, "Failed to decode audio: the file is too short to hold a WAV header"},
      {"24-bit", wav_with(1, 24, 1, 6),
       "This WAV file holds 24-bit samples, a format we do not read; only 16-bit WAV files play."},
      {"float", wav_with(3, 32, 1, 8),
       "This WAV file holds 32-bit floating-point samples, a format we do not read; only 16-bit WAV files play."},
      {"no samples", wav_with(1, 16, 1, 0), ae::kEmptyRecording},
      // 8,000 samples at 1 Hz would be resampled to 384 million at the output's rate.
      {"a rate of 1 Hz", wav_with(1, 16, 1, 16000, 1), "Failed to decode audio: the format chunk gives a sample rate of 1 Hz"},
      {"no rate", wav_with(1, 16, 1, 16, 0), "Failed to decode audio: the format chunk gives a sample rate of 0 Hz"},
      {"a rate past 384 kHz", wav_with(1, 16, 1, 16, 400000),
       "Failed to decode audio: the format chunk gives a sample rate of 400000 Hz"},
  };
  for (const Case& c : cases) {
    auto r = ae::decode_audio_samples(c.bytes);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
  }
}

TEST(DecodeWav, SoxMadeFilesReadAndOtherDepthsAreRefused) {
  ASSERT_TRUE(test_support::require_tool("sox"));
  const auto s16 = temp_file("sox16.wav"), s24 = temp_file("sox24.wav"), f32 = temp_file("soxf.wav");
  for (auto [path, args] :
       {std::pair{s16, std::vector<std::string>{"-b", "16"}}, std::pair{s24, std::vector<std::string>{"-b", "24"}},
        std::pair{f32, std::vector<std::string>{"-e", "floating-point", "-b", "32"}}}) {
    // The order of the arguments counts: sox applies format options to the file named after them,
    // and the effect comes after the output path. "-n" means no input file, as the tone is
    // generated.
    std::vector<std::string> argv{"sox", "-n", "-r", "16000", "-c", "1"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(path.string());
    for (const char* a : {"synth", "0.5", "sine", "500"}) argv.emplace_back(a);
    auto r = test_support::run_tool(argv);
    ASSERT_TRUE(r.ok()) << r.err;
  }
  auto ok = ae::decode_audio_samples(read_bytes(s16));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->samples.size(), 8000u);
  // At 4096 samples the bins are about 3.9 Hz apart, but 500 Hz falls exactly on bin 128, so a
  // tolerance of 1 Hz is enough.
  EXPECT_NEAR(peak_frequency(ok->samples, 16000), 500.0, 1.0);
  EXPECT_FLOAT_EQ(*ae::clip_duration_secs(read_bytes(s16)), 0.5f);
  EXPECT_NE(ae::decode_audio_samples(read_bytes(s24)).error().find("24-bit"), std::string::npos);
  EXPECT_NE(ae::decode_audio_samples(read_bytes(f32)).error().find("floating-point"), std::string::npos);
}

TEST(DecodeMp4, AacClipsDecodeToTheirLengthAndPitch) {
  struct Case {
    const char* file;
    std::uint32_t rate;
    std::uint16_t channels;
    double secs;
    double freq;
  };
  for (const Case& c :
       {Case{"sine440_mono_44k.m4a", 44100, 1, 1.0, 440.0}, Case{"sine1000_stereo_48k.m4a", 48000, 2, 1.5, 1000.0}}) {
    const auto bytes = read_bytes(fixture(c.file));
    ASSERT_EQ(ae::detect_audio_format(bytes), ae::AudioFormat::Mp4) << c.file;
    auto d = ae::decode_audio_samples(bytes);
    ASSERT_TRUE(d) << c.file << ": " << d.error();
    EXPECT_EQ(d->sample_rate, c.rate) << c.file;
    EXPECT_EQ(d->channels, c.channels) << c.file;
    // The samples of the channels are interleaved, so the count is divided by the channels to get
    // frames.
    const double frames = static_cast<double>(d->samples.size()) / c.channels;
    EXPECT_NEAR(frames, c.secs * c.rate, 1024) << c.file;  // within one AAC frame
    const auto mono = ae::mix_to_mono(d->samples, d->channels);
    EXPECT_NEAR(peak_frequency(mono, c.rate), c.freq, 3.0) << c.file;
    // The reported length counts frames, not interleaved samples.
    EXPECT_NEAR(*ae::clip_duration_secs(bytes), c.secs, 1024.0 / c.rate) << c.file;
    // Prepared for a 16 kHz output: mono, resampled, the pitch kept.
    ae::HeldSamples held;
    ASSERT_TRUE(ae::prepare_clip_into(bytes, 16000, held));
    const std::vector<float> prepared(held.samples().begin(), held.samples().end());
    EXPECT_NEAR(static_cast<double>(prepared.size()), c.secs * 16000, 1024.0 * 16000 / c.rate) << c.file;
    EXPECT_NEAR(peak_frequency(prepared, 16000), c.freq, 3.0) << c.file;
    // Must match to the sample, unlike the check against the nominal length, which leaves room for
    // one AAC frame.
    EXPECT_EQ(*ae::prepared_length(bytes, 16000), prepared.size()) << c.file;
    // At the clip's own rate nothing is resampled: the mono mix as it is, in a buffer reused.
    ASSERT_TRUE(ae::prepare_clip_into(bytes, c.rate, held));
    // `held` still had the 16 kHz version in it, which is shorter; the length is compared along
    // with the samples.
    EXPECT_TRUE(std::equal(mono.begin(), mono.end(), held.samples().begin(), held.samples().end())) << c.file;
    EXPECT_EQ(*ae::prepared_length(bytes, c.rate), mono.size()) << c.file;
  }
}

TEST(DecodeMp4, ADamagedStretchIsSkippedAndTheRestDecodes) {
  auto bytes = read_bytes(fixture("sine440_mono_44k.m4a"));
  const auto whole = ae::decode_audio_samples(bytes);
  ASSERT_TRUE(whole);
  // Scramble a stretch of the sound data in the middle of the file.
  std::uint32_t seed = 3;
  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 200; ++i) {
    // The fixed seed damages the same bytes in the same way on every run. The top byte is used
    // because the low bits of such a generator repeat quickly.
    seed = seed * 1664525u + 1013904223u;
    bytes[i] = static_cast<std::uint8_t>(seed >> 24);
  }
  testing::internal::CaptureStderr();
  const auto damaged = ae::decode_audio_samples(bytes);
  // Fetched before the ASSERT below, which may leave the test; otherwise the capture of stderr
  // would stay switched on.
  const std::string warnings = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(damaged) << damaged.error();
  EXPECT_NE(warnings.find("AAC decode warning: "), std::string::npos) << warnings;
  EXPECT_LT(damaged->samples.size(), whole->samples.size());
  // The damage starts at the middle of the file, so a decoder that gave up there would return
  // about half. More than half means that it went on behind the damaged stretch.
  EXPECT_GT(damaged->samples.size(), whole->samples.size() / 2);
}

TEST(DecodeMp4, BrokenContainersFailWithTheProbeText) {
  // The first box claims 24 bytes but the data ends after 16. The "ftyp" tag is enough to have it
  // taken for an MP4 file, and opening it then fails.
  std::vector<std::uint8_t> junk{0, 0, 0, 24, 'f', 't', 'y', 'p', 'M', '4', 'A', ' ', 0, 0, 0, 0};
  auto r = ae::decode_audio_samples(junk);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("M4A")) << r.error();
  EXPECT_FALSE(ae::clip_duration_secs(junk));
}

