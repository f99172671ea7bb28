#include "shared/src/score_audio/score_synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "base/src/json_writer.hpp"

namespace shared::score_audio {

void ScoreNote::tessaline_json_write(base::json::detail::Writer& w, const ScoreNote& n) {
  w.begin_object();
  w.key("midi", true);
  w.u64(n.midi);
  w.key("onset_num", false);
  w.u64(n.onset_num);
  w.key("onset_den", false);
  w.u64(n.onset_den);
  w.key("dur_num", false);
  w.u64(n.dur_num);
  w.key("dur_den", false);
  w.u64(n.dur_den);
  w.key("ornament", false);
  w.boolean(n.ornament);
  if (n.slur_in) {
    w.key("slur_in", false);
    w.boolean(true);
  }
  if (n.slur_out) {
    w.key("slur_out", false);
    w.boolean(true);
  }
  w.end_object();
}

PlaybackInstrument instrument_of(std::uint8_t code) {
  switch (code) {
    case 0: return PlaybackInstrument::ClassicalGuitar;
    case 2: return PlaybackInstrument::Violin;
    default: return PlaybackInstrument::Piano;
  }
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

struct Partial {
  double ratio, amp, decay;
};

// The partials of one note, those at or above 0.45 of the rate dropped; at most 30.
struct Model {
  std::array<Partial, 30> partials{};
  std::size_t count = 0;
  double scale = 0;
  double tail_secs = 0;
};

double table_tail(PlaybackInstrument in) {
  switch (in) {
    case PlaybackInstrument::ClassicalGuitar: return 0.4;
    case PlaybackInstrument::Piano: return 0.15;
    case PlaybackInstrument::Violin: return 0.1;
  }
  return 0.15;
}

std::uint64_t tail_samples(double secs, std::uint32_t rate) { return static_cast<std::uint64_t>(secs * rate); }

Model model_of(std::uint8_t midi, bool slur_in, bool slur_out, PlaybackInstrument in, std::uint32_t rate,
               double f0) {
  Model m;
  const int n = in == PlaybackInstrument::ClassicalGuitar ? 12 : in == PlaybackInstrument::Piano ? 10 : 30;
  double gain = 0.25;
  for (int k = 1; k <= n; ++k) {
    const double kd = k;
    Partial p{};
    switch (in) {
      case PlaybackInstrument::ClassicalGuitar:
        p = {kd, std::abs(std::sin(0.18 * kPi * kd)) / std::pow(kd, 1.6), 0.9 + 0.45 * kd};
        if (slur_in) p.amp /= std::sqrt(kd);
        break;
      case PlaybackInstrument::Piano:
        p = {kd * std::sqrt(1.0 + 0.0003 * kd * kd), 1.0 / std::pow(kd, 1.1), 0.55 + 0.25 * kd};
        break;
      case PlaybackInstrument::Violin: {
        const double x = (f0 * kd - 2800.0) / 1200.0;
        p = {kd, (1.0 + 0.8 * std::exp(-x * x)) / kd, 0.0};
        break;
      }
    }
    if (p.ratio * f0 < 0.45 * rate) m.partials[m.count++] = p;
  }
  if (in == PlaybackInstrument::ClassicalGuitar && slur_in) gain = 0.15;
  double norm = 0;
  for (std::size_t i = 0; i < m.count; ++i) norm += m.partials[i].amp;
  m.scale = gain / std::max(norm, 1e-9);
  m.tail_secs = slur_out ? 0.015 : table_tail(in);
  (void)midi;
  return m;
}

double attack(PlaybackInstrument in, bool slur_in, double t) {
  switch (in) {
    case PlaybackInstrument::ClassicalGuitar: return std::min(t / (slur_in ? 0.008 : 0.002), 1.0);
    case PlaybackInstrument::Piano: return std::min(t / 0.003, 1.0);
    case PlaybackInstrument::Violin:
      if (slur_in) return std::sin(kPi / 2 * std::min(t / 0.015, 1.0));
      {
        const double s = std::sin(kPi / 2 * std::min(t / 0.12, 1.0));
        return s * s;
      }
  }
  return 1.0;
}

// Runs one note from its onset and hands sample i to `put(i, value)` for i in [from, to): the
// partials run from the onset, but nothing before `from` is kept, so a note that spans many
// windows costs each window only its own samples of memory.
//
// No partial calls the sine itself. A partial of a fixed frequency is a decaying phasor, its
// amplitude times e^(i·phase), turned and shrunk by one complex product a sample; its sine is the
// phasor's imaginary part. The violin's partials all follow the fundamental's vibrato, so only
// the fundamental's phase is kept (summed and reduced as the model says); its sine and cosine are
// taken exactly at the first sample of each block of 64 and turned from there, and the sines of
// its multiples follow by the recurrence sin((k + 1)x) = 2·cos x·sin(kx) − sin((k − 1)x), the
// block's samples side by side. The sums equal those of per-partial phases to rounding.
}  // namespace

struct RenderCarry::Partials {
  std::uint64_t next = 0;             // the sample the state below is of
  std::array<double, 30> re{}, im{};  // each fixed partial's phasor at `next`
  double theta = 0;                   // the violin's fundamental phase before `next`
  std::uint32_t noise = 0;
};
RenderCarry::RenderCarry() = default;
RenderCarry::~RenderCarry() = default;

namespace {

constexpr std::size_t kBlock = 64;

// out[j] = sum over k = 1 … count of a[k − 1]·sin(k·x_j), from s = sin x_j and c = cos x_j.
void harmonic_sums(const std::array<double, 30>& a, std::size_t count, const double* s, const double* c,
                   double* out, std::size_t len) {
  double prev[kBlock], cur[kBlock], twice[kBlock];
  for (std::size_t j = 0; j < len; ++j) {
    prev[j] = 0;
    cur[j] = s[j];
    twice[j] = 2 * c[j];
    out[j] = a[0] * s[j];
  }
  for (std::size_t k = 1; k < count; ++k) {
    const double ak = a[k];
    for (std::size_t j = 0; j < len; ++j) {
      const double next = twice[j] * cur[j] - prev[j];
      prev[j] = cur[j];
      cur[j] = next;
      out[j] += ak * next;
    }
  }
}

template <class Put>
void run_note(std::uint8_t midi, std::uint64_t note_samples, bool slur_in, bool slur_out, PlaybackInstrument in,
              std::uint32_t rate, std::uint64_t from, std::uint64_t to, Put&& put,
              RenderCarry::Partials* carry = nullptr) {
  const std::uint32_t r = std::max<std::uint32_t>(rate, 1);
  const double f0 = 440.0 * std::pow(2.0, (static_cast<double>(midi) - 69.0) / 12.0);
  const Model m = model_of(midi, slur_in, slur_out, in, r, f0);
  const std::uint64_t tail = tail_samples(m.tail_secs, r);
  to = std::min(to, note_samples + tail);
  if (from >= to) return;
  const bool violin = in == PlaybackInstrument::Violin, piano = in == PlaybackInstrument::Piano;
  const std::size_t count = m.count;
  // Fixed partials: the phasor after sample 0's turn, and the turn with the fall of one sample.
  std::array<double, 30> re{}, im{}, wr{}, wi{}, amp{};
  for (std::size_t i = 0; i < count; ++i) {
    const double step = kTwoPi * f0 * m.partials[i].ratio / r;
    const double fall = std::exp(-m.partials[i].decay / r);
    amp[i] = m.partials[i].amp;
    wr[i] = fall * std::cos(step);
    wi[i] = fall * std::sin(step);
    re[i] = amp[i] * std::cos(step);
    im[i] = amp[i] * std::sin(step);
  }
  // The violin's fundamental and vibrato turns of one sample.
  const double step1 = kTwoPi * f0 / r, turn_re = std::cos(step1), turn_im = std::sin(step1);
  const double vib_step = kTwoPi * 5.5 / r, vib_re = std::cos(vib_step), vib_im = std::sin(vib_step);
  double theta = 0;
  std::uint32_t noise = 0x9E3779B9u ^ midi;
  const double tail_div = static_cast<double>(std::max<std::uint64_t>(tail, 1));
  std::uint64_t n0 = 0;
  if (carry && carry->next > 0 && carry->next <= from) {
    n0 = carry->next;
    re = carry->re;
    im = carry->im;
    theta = carry->theta;
    noise = carry->noise;
  }
  // Past these the attack has reached 1 (the longest is the violin's 0.12 s) and the burst is over.
  const std::uint64_t attack_end = static_cast<std::uint64_t>(std::ceil(0.12 * r)) + 1;
  const std::uint64_t burst_end = piano ? static_cast<std::uint64_t>(std::ceil(0.006 * r)) + 1 : 0;
  double sums[kBlock], sines[kBlock], cosines[kBlock];
  for (std::uint64_t b = n0; b < to; b += kBlock) {
    const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, to - b));
    if (violin) {
      // The vibrato's sine from the block's first sample on, and the fundamental's phasor.
      double vr = std::cos(kTwoPi * 5.5 * static_cast<double>(b) / r);
      double vi = std::sin(kTwoPi * 5.5 * static_cast<double>(b) / r);
      double ur = 0, ui = 0;
      for (std::size_t j = 0; j < len; ++j) {
        const double t = static_cast<double>(b + j) / r;
        const double depth = t > 0.25 ? 0.006 * std::min((t - 0.25) * 4.0, 1.0) * vi : 0.0;
        // The step is below 2π (the partials kept lie under the Nyquist frequency, the vibrato
        // adds under 1 %), so the sum lies below 4π and one exact subtraction is the remainder
        // fmod gives.
        const double next = theta + (1.0 + depth) * step1;
        theta = next >= kTwoPi ? next - kTwoPi : next;
        if (j == 0) {
          ::sincos(theta, &ui, &ur);
        } else {
          // e^(i·step1·(1 + depth)): the plain turn times e^(i·d), d under 0.02, by its series.
          const double d = depth * step1, d2 = d * d;
          const double dc = 1 - d2 / 2 * (1 - d2 / 12 * (1 - d2 / 30));
          const double ds = d * (1 - d2 / 6 * (1 - d2 / 20 * (1 - d2 / 42)));
          const double wr1 = turn_re * dc - turn_im * ds, wi1 = turn_re * ds + turn_im * dc;
          const double x = ur * wr1 - ui * wi1;
          ui = ur * wi1 + ui * wr1;
          ur = x;
        }
        sines[j] = ui;
        cosines[j] = ur;
        const double x = vr * vib_re - vi * vib_im;
        vi = vr * vib_im + vi * vib_re;
        vr = x;
      }
      harmonic_sums(amp, count, sines, cosines, sums, len);
    } else {
      for (std::size_t j = 0; j < len; ++j) {
        std::array<double, 4> part{};
        for (std::size_t i = 0; i < count; ++i) {
          part[i % 4] += im[i];
          const double x = re[i] * wr[i] - im[i] * wi[i];
          im[i] = re[i] * wi[i] + im[i] * wr[i];
          re[i] = x;
        }
        sums[j] = (part[0] + part[1]) + (part[2] + part[3]);
      }
    }
    for (std::size_t j = 0; j < len; ++j) {
      const std::uint64_t n = b + j;
      const double t = static_cast<double>(n) / r;
      double burst = 0;
      if (n < burst_end && t < 0.006) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        burst = (2.0 * noise / 4294967295.0 - 1.0) * 0.075 * std::exp(-t / 0.001);
      }
      if (n < from) continue;
      double rel = 1.0;
      if (n >= note_samples) {
        const double x = static_cast<double>(n - note_samples) / tail_div;
        rel = std::max(slur_out ? std::cos(kPi / 2 * x) : 1.0 - x, 0.0);
      }
      const double env = n < attack_end ? attack(in, slur_in, t) : 1.0;
      put(n, m.scale * sums[j] * env * rel + burst);
    }
  }
  if (carry) {
    carry->next = to;
    carry->re = re;
    carry->im = im;
    carry->theta = theta;
    carry->noise = noise;
  }
}

std::uint64_t frac_samples(std::uint32_t rate, std::uint32_t num, std::uint32_t den, std::uint16_t bpm) {
  const unsigned __int128 top = static_cast<unsigned __int128>(rate) * 240u * num;
  const unsigned __int128 bottom =
      static_cast<unsigned __int128>(std::max<std::uint16_t>(bpm, 1)) * std::max<std::uint32_t>(den, 1);
  return static_cast<std::uint64_t>(top / bottom);
}

struct Placed {
  std::uint64_t first, written;
};

Placed place(const ScoreNote& n, std::uint16_t bpm, std::uint32_t rate) {
  return {frac_samples(rate, n.onset_num, n.onset_den, bpm), frac_samples(rate, n.dur_num, n.dur_den, bpm)};
}

std::vector<float> clip(const std::vector<double>& mix) {
  std::vector<float> out(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(std::tanh(mix[i]));
  return out;
}

// Adds the notes into [start, start + len); `whole_only` leaves out the notes that start before
// `start` (rendering from a place rather than a window of the whole).
std::vector<float> mix(std::span<const ScoreNote> notes, std::uint16_t bpm, PlaybackInstrument in,
                       std::uint32_t rate, std::uint64_t start, std::uint64_t max_len, bool whole_only,
                       RenderCarry* carry = nullptr) {
  if (notes.empty()) return {};
  const std::uint64_t tail = tail_samples(table_tail(in), rate);
  std::uint64_t end = 0;
  for (const ScoreNote& n : notes) {
    const Placed p = place(n, bpm, rate);
    end = std::max(end, p.first + p.written + tail);
  }
  const std::uint64_t len = end > start ? std::min(max_len, end - start) : 0;
  std::vector<double> buf(len, 0.0);
  if (len == 0) return {};
  const bool piano = in == PlaybackInstrument::Piano;
  if (carry && carry->notes.size() != notes.size()) {
    carry->notes.clear();
    carry->notes.resize(notes.size());
  }
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const ScoreNote& n = notes[k];
    const Placed p = place(n, bpm, rate);
    if (p.first >= start + len || p.first + tail + p.written <= start) {
      if (carry && p.first + tail + p.written <= start) carry->notes[k].reset();
      continue;
    }
    if (whole_only && p.first < start) continue;
    const std::uint64_t from = start > p.first ? start - p.first : 0;
    const std::uint64_t to = start + len - p.first;
    RenderCarry::Partials* state = nullptr;
    if (carry) {
      if (!carry->notes[k]) carry->notes[k] = std::make_unique<RenderCarry::Partials>();
      state = carry->notes[k].get();
    }
    run_note(
        n.midi, p.written, piano ? false : n.slur_in, piano ? false : n.slur_out, in, rate, from, to,
        [&](std::uint64_t i, double v) { buf[p.first + i - start] += v; }, state);
  }
  return clip(buf);
}

}  // namespace

std::vector<double> render_note(std::uint8_t midi, std::uint64_t note_samples, bool slur_in, bool slur_out,
                                PlaybackInstrument instrument, std::uint32_t sample_rate) {
  const std::uint32_t r = std::max<std::uint32_t>(sample_rate, 1);
  const std::uint64_t tail = tail_samples(slur_out ? 0.015 : table_tail(instrument), r);
  std::vector<double> out(note_samples + tail, 0.0);
  run_note(midi, note_samples, slur_in, slur_out, instrument, r, 0, out.size(),
           [&](std::uint64_t i, double v) { out[i] = v; });
  return out;
}

std::vector<float> render_window(std::span<const ScoreNote> notes, std::uint16_t bpm, PlaybackInstrument instrument,
                                 std::uint32_t sample_rate, std::uint64_t start, std::uint64_t max_len) {
  return mix(notes, bpm, instrument, sample_rate, start, max_len, false);
}

std::vector<float> render_window(std::span<const ScoreNote> notes, std::uint16_t bpm, PlaybackInstrument instrument,
                                 std::uint32_t sample_rate, std::uint64_t start, std::uint64_t max_len,
                                 RenderCarry& carry) {
  return mix(notes, bpm, instrument, sample_rate, start, max_len, false, &carry);
}

std::vector<float> render_from(std::span<const ScoreNote> notes, std::uint16_t bpm, PlaybackInstrument instrument,
                               std::uint32_t sample_rate, std::uint64_t start) {
  // Every note kept is rendered whole (none is cut at `start`), so each is its own render_note.
  if (notes.empty()) return {};
  const std::uint32_t rate = std::max<std::uint32_t>(sample_rate, 1);
  const std::uint64_t tail = tail_samples(table_tail(instrument), rate);
  std::uint64_t end = 0;
  for (const ScoreNote& n : notes) {
    const Placed p = place(n, bpm, rate);
    end = std::max(end, p.first + p.written + tail);
  }
  if (end <= start) return {};
  std::vector<double> buf(end - start, 0.0);
  const bool piano = instrument == PlaybackInstrument::Piano;
  for (const ScoreNote& n : notes) {
    const Placed p = place(n, bpm, rate);
    if (p.first < start) continue;
    const auto one = render_note(n.midi, p.written, piano ? false : n.slur_in, piano ? false : n.slur_out,
                                 instrument, rate);
    for (std::size_t i = 0; i < one.size() && p.first + i - start < buf.size(); ++i) buf[p.first + i - start] += one[i];
  }
  return clip(buf);
}

std::vector<float> render_single_note(std::uint8_t midi, PlaybackInstrument instrument, std::uint32_t sample_rate,
                                      float secs) {
  if (!std::isfinite(secs) || secs <= 0) return {};
  const double ms = std::max(std::round(std::min(static_cast<double>(secs), 1.5) * 1000.0), 1.0);
  // At 60 bpm a whole note lasts 4 s, so ms/4000 of one is ms milliseconds.
  ScoreNote n;
  n.midi = midi;
  n.onset_num = 0;
  n.onset_den = 1;
  n.dur_num = static_cast<std::uint32_t>(ms);
  n.dur_den = 4000;
  return render_from(std::span<const ScoreNote>(&n, 1), 60, instrument, sample_rate, 0);
}

namespace {

std::uint64_t den1(std::uint32_t d) { return d == 0 ? 1 : d; }

bool same_onset(const ScoreNote& a, const ScoreNote& b) {
  return std::uint64_t{a.onset_num} * den1(b.onset_den) == std::uint64_t{b.onset_num} * den1(a.onset_den);
}

struct Fraction {
  unsigned __int128 num, den;
};

unsigned __int128 gcd128(unsigned __int128 a, unsigned __int128 b) {
  while (b != 0) {
    const unsigned __int128 t = a % b;
    a = b;
    b = t;
  }
  return a;
}

Fraction reduced(unsigned __int128 num, unsigned __int128 den) {
  const unsigned __int128 g = gcd128(num, den);
  return g > 1 ? Fraction{num / g, den / g} : Fraction{num, den};
}

Fraction end_of(const ScoreNote& n) {
  return reduced(static_cast<unsigned __int128>(n.onset_num) * den1(n.dur_den) +
                     static_cast<unsigned __int128>(n.dur_num) * den1(n.onset_den),
                 static_cast<unsigned __int128>(den1(n.onset_den)) * den1(n.dur_den));
}

// a < b, a <= b on fractions by cross-multiplication (the products fit: 96-bit by 64-bit).
bool less(const Fraction& a, const Fraction& b) { return a.num * b.den < b.num * a.den; }

}  // namespace

std::vector<ScoreNote> apply(PlayNotesLimit limit, std::span<const ScoreNote> notes) {
  if (limit == PlayNotesLimit::Full) return {notes.begin(), notes.end()};
  const std::size_t groups = limit == PlayNotesLimit::One ? 1 : limit == PlayNotesLimit::Two ? 2 : 3;
  std::vector<ScoreNote> taken;
  std::size_t opened = 0;
  for (const ScoreNote& n : notes) {
    if (n.ornament) {
      taken.push_back(n);
      continue;
    }
    const auto last = std::find_if(taken.rbegin(), taken.rend(), [](const ScoreNote& t) { return !t.ornament; });
    if (last != taken.rend() && same_onset(*last, n)) {
      taken.push_back(n);
      continue;
    }
    if (opened == groups) break;
    ++opened;
    taken.push_back(n);
  }
  if (taken.empty()) return taken;
  // The cut: the latest end among the notes struck with the last note or chord taken; ornament
  // notes taken after it neither move the cut nor survive it.
  const auto last_note = std::find_if(taken.rbegin(), taken.rend(), [](const ScoreNote& t) { return !t.ornament; });
  const ScoreNote& last = last_note != taken.rend() ? *last_note : taken.back();
  Fraction cut{0, 1};
  for (const ScoreNote& n : taken)
    if (n.ornament == last.ornament && same_onset(n, last) && less(cut, end_of(n))) cut = end_of(n);
  std::vector<ScoreNote> out;
  for (ScoreNote n : taken) {
    const Fraction on{n.onset_num, den1(n.onset_den)};
    if (n.ornament && !less(on, cut)) continue;
    if (less(cut, end_of(n))) {
      // cut − onset, over cut.den · onset.den
      const Fraction len = reduced(cut.num * on.den - on.num * cut.den, cut.den * on.den);
      if (len.num <= UINT32_MAX && len.den <= UINT32_MAX) {
        n.dur_num = static_cast<std::uint32_t>(len.num);
        n.dur_den = static_cast<std::uint32_t>(len.den);
      }
    }
    out.push_back(n);
  }
  return out;
}

}  // namespace shared::score_audio
