/*
 * Turns the score model into a format 1 MIDI file: a track of tempos and signatures, then one
 * track for each voice of a part that has notes. write() settles the order in which bars are
 * played, then walks that order for the tempos, for the signatures and for each part, adding up
 * bar lengths into absolute ticks. track() sorts the events by tick and turns the ticks into the
 * deltas the format stores. Time is counted in 480 ticks to the quarter, and the header must agree
 * with ticks() on this. The tempo helpers at the end read printed metronome marks, and the
 * MusicXML writer uses them too.
 */
#include "score_reader/src/musicxml/midi.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace score_reader::musicxml::midi {

namespace {

void be32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t((v >> s) & 0xFF));
}
void be16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t((v >> 8) & 0xFF));
  b.push_back(uint8_t(v & 0xFF));
}

// The format stores the beat type as a power of two, found by counting trailing zero bits: 8 gives
// 3. A beat type of 0 is raised to 1, as the loop would never end on 0.
Bytes time_signature(uint32_t beats, uint32_t beat_type) {
  uint32_t t = std::max<uint32_t>(beat_type, 1);
  uint8_t zeros = 0;
  while ((t & 1u) == 0) {
    t >>= 1;
    ++zeros;
  }
  const uint8_t d[4] = {uint8_t(beats & 0xFF), zeros, 24, 8};
  return meta(0x58, d);
}

// The count of fifths is a signed byte, so three flats, -3, are stored as 0xFD. The second byte 0
// marks the key as major.
Bytes key_signature(int32_t fifths) {
  const uint8_t d[2] = {static_cast<uint8_t>(static_cast<int8_t>(std::clamp(fifths, -7, 7))), 0};
  return meta(0x59, d);
}

struct Note {
  uint32_t start, end;
  uint8_t key;
};

Bytes tempo_event(uint32_t micros_per_quarter) {
  const uint8_t d[3] = {uint8_t((micros_per_quarter >> 16) & 0xFF), uint8_t((micros_per_quarter >> 8) & 0xFF),
                        uint8_t(micros_per_quarter & 0xFF)};
  return meta(0x51, d);
}

// Microseconds a quarter note at a tempo in quarters a minute, within what 3 bytes hold.
uint32_t micros_of(double quarters_per_minute) {
  // 120 quarters a minute give 500000. The floor of 4 gives 15000000, which still fits three
  // bytes, and also keeps zero out of the division; adding 0.5 rounds to the nearest.
  double us = 60000000.0 / std::max(quarters_per_minute, 4.0);
  return static_cast<uint32_t>(std::clamp(us + 0.5, 1.0, double(0xFFFFFF)));
}

}  // namespace

// The value is cut into groups of 7 bits, lowest first, and written highest first with the top bit
// set on all but the last. 200 becomes 0x81 0x48. The loop runs at least once, so 0 still writes
// one byte, and five groups are enough for 32 bits.
void var_len(Bytes& out, uint32_t value) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = uint8_t(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  for (int i = n - 1; i >= 0; --i) out.push_back(i > 0 ? uint8_t(groups[i] | 0x80) : groups[i]);
}

Bytes meta(uint8_t type, std::span<const uint8_t> data) {
  Bytes b{0xFF, type};
  var_len(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Events may come in any order of tick. The sort is stable, so events on one tick keep the order
// the caller gave them, which write() relies on for note ends and starts.
void track(Bytes& out, std::vector<TimedEvent> events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });
  Bytes data;
  uint32_t last = 0;
  // The last channel status written, or -1 for none. An event with the same status leaves it out
  // (running status): after 90 3C 50, the event 90 40 50 is written as 40 50. A meta event cancels
  // this, so the next channel event is written whole.
  int status = -1;
  for (const TimedEvent& e : events) {
    var_len(data, e.tick - last);
    last = e.tick;
    if (e.bytes.empty()) continue;
    std::size_t from = 0;
    uint8_t first = e.bytes[0];
    if (first == 0xFF) {
      status = -1;
    } else if (first < 0xF0) {
      if (status == first) from = 1;
      status = first;
    }
    data.insert(data.end(), e.bytes.begin() + static_cast<std::ptrdiff_t>(from), e.bytes.end());
  }
  // The end-of-track event must close each track. The chunk's length comes before its body, which
  // is why the body is built apart in data.
  data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  be32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// A whole note is 1920 ticks, so 3/8 gives 720. The product is taken in 64 bits before the
// division; a length that does not divide evenly is cut down, as 1/7 to 274. A denominator of 0
// counts as 1.
uint32_t ticks(Frac f) {
  uint64_t den = f.den <= 1 ? 1 : f.den;
  return static_cast<uint32_t>(static_cast<uint64_t>(f.num) * 1920 / den);
}

// The floor of 4 avoids a division by zero and keeps the result within three bytes.
uint32_t quarter_micros(uint16_t bpm) { return 60000000u / std::max<uint32_t>(bpm, 4); }

// Channel 9, counted from 0, is the percussion channel of General MIDI, so pitched parts step over
// it: part 8 gets 8, part 9 gets 10. Part 15 wraps round to channel 0 and shares it.
uint8_t channel_for(std::size_t part, bool drums) {
  if (drums) return 9;
  std::size_t k = part % 15;
  return static_cast<uint8_t>(k < 9 ? k : k + 1);
}

namespace {

// The time a bar takes in the file. An opening bar read short and padded with rests to its meter
// is an upbeat: it lasts what was read, or every later note would sound late by the padding.
uint32_t bar_ticks(const PartBar& b, bool opening) {
  if (opening && b.padded_from && *b.padded_from < b.length) return ticks(*b.padded_from);
  return ticks(b.length);
}

}  // namespace

MidiFile write(const Model& model, const MusicXmlExportOptions& options) {
  // Bar indexes in playing order, taken from the first part and used for all parts; a part with
  // fewer bars skips the indexes it lacks. With repeats unrolled an index can occur more than
  // once.
  std::vector<std::size_t> order;
  if (!model.parts.empty()) {
    if (options.unroll_repeats)
      order = played_order(model.parts[0]);
    else
      for (std::size_t i = 0; i < model.parts[0].bars.size(); ++i) order.push_back(i);
  }
  // Tempo track: the tempo the page prints at the first bar played (the export's own tempo when
  // it prints none), then each printed change where its bar starts.
  std::vector<TimedEvent> tempo;
  uint32_t us = quarter_micros(options.tempo_bpm);
  if (!model.parts.empty())
    for (std::size_t i : order) {
      if (i >= model.parts[0].bars.size()) continue;
      if (auto q = bar_tempo(model.parts[0].bars[i])) us = micros_of(*q);
      break;
    }
  tempo.push_back({0, tempo_event(us)});
  if (!model.parts.empty()) {
    uint32_t tick = 0, in_force = us;
    for (std::size_t i : order) {
      if (i >= model.parts[0].bars.size()) continue;
      const PartBar& b = model.parts[0].bars[i];
      // Tempos are compared as the rounded microseconds that would be written, so a mark that
      // changes nothing in the file adds no event.
      if (auto q = bar_tempo(b); q && micros_of(*q) != in_force) {
        in_force = micros_of(*q);
        tempo.push_back({tick, tempo_event(in_force)});
      }
      tick += ticks(b.length);
    }
  }
  if (!model.parts.empty()) {
    // The signatures come from the first part that has no transposition and a key in each bar,
    // since a transposing part's key would not match the shifted notes. If there is none, the
    // first part serves, and a missing key counts as 0.
    const Part* sig = &model.parts[0];
    for (const Part& p : model.parts)
      if (!p.transposition &&
          std::all_of(p.bars.begin(), p.bars.end(), [](const PartBar& b) { return b.key.has_value(); })) {
        sig = &p;
        break;
      }
    uint32_t tick = 0;
    bool started = false;
    uint32_t beats = 0, beat_type = 0;
    int32_t key = 0;
    for (std::size_t i : order) {
      if (i >= sig->bars.size()) continue;
      const PartBar& b = sig->bars[i];
      int32_t k = b.key.value_or(0);
      bool time_differs = !started || b.beats != beats || b.beat_type != beat_type;
      if (time_differs) tempo.push_back({tick, time_signature(b.beats, b.beat_type)});
      if (!started || k != key) tempo.push_back({tick, key_signature(k)});
      started = true;
      beats = b.beats;
      beat_type = b.beat_type;
      key = k;
      // Only bar 0 at tick 0 counts as the opening; when a repeat plays it again later it takes
      // its full length.
      tick += bar_ticks(b, i == 0 && tick == 0);
    }
  }
  // Notes per (part, voice).
  std::map<std::pair<std::size_t, std::size_t>, std::vector<Note>> lists;
  for (std::size_t p = 0; p < model.parts.size(); ++p) {
    const Part& part = model.parts[p];
    int shift = part.transposition ? 12 * part.transposition->octave + part.transposition->chromatic : 0;
    // Open ties of this part, from voice and untransposed pitch to the note's index in its list.
    // It outlives the bar loop so that a tie can cross a barline, and it holds indexes because the
    // lists grow.
    std::map<std::pair<std::size_t, uint8_t>, std::size_t> ties;
    uint32_t bar_tick = 0;
    for (std::size_t i : order) {
      if (i >= part.bars.size()) continue;
      const PartBar& b = part.bars[i];
      for (std::size_t v = 0; v < b.voices.size(); ++v) {
        auto& list = lists[{p, v}];
        for (const Event& e : b.voices[v]) {
          if (e.cue) continue;  // printed for the player's bearings, not played
          uint32_t start = bar_tick + ticks(e.onset);
          uint32_t end = start + ticks(e.duration);
          for (const Sounding& s : e.notes) {
            int key = s.notehead ? 38 : s.midi + shift;
            if (key < 0 || key > 127) continue;
            std::size_t at;
            auto tie = ties.find({v, s.midi});
            // An open tie is used up by the next note of its pitch in the voice, whether or not
            // that note ends it. If it does, the earlier note is lengthened instead of a new one
            // struck: a half tied to a quarter sounds once, from 0 to 1440. A note that also
            // starts a tie is entered again under the same index, so chains go on growing.
            if (tie != ties.end()) {
              std::size_t pos = tie->second;
              ties.erase(tie);
              if (s.tie_stop) {
                list[pos].end = end;
                at = pos;
              } else {
                list.push_back({start, end, uint8_t(key)});
                at = list.size() - 1;
              }
            } else {
              list.push_back({start, end, uint8_t(key)});
              at = list.size() - 1;
            }
            if (s.tie_start) ties[{v, s.midi}] = at;
          }
        }
      }
      bar_tick += bar_ticks(b, i == 0 && bar_tick == 0);
    }
  }
  // A voice of rests or cue notes alone has still made an entry above. It is removed before the
  // tracks are counted, as the count in the header must match the tracks written.
  std::erase_if(lists, [](const auto& kv) { return kv.second.empty(); });
  MidiFile f;
  f.tracks = 1 + lists.size();
  f.bytes.insert(f.bytes.end(), {'M', 'T', 'h', 'd'});
  be32(f.bytes, 6);
  be16(f.bytes, 1);
  be16(f.bytes, static_cast<uint32_t>(f.tracks));
  be16(f.bytes, 480);
  track(f.bytes, std::move(tempo));
  for (const auto& [pv, notes] : lists) {
    const Part& part = model.parts[pv.first];
    uint8_t ch = channel_for(pv.first, part.has_drum_heads());
    std::string name =
        fmt::format("{} voice {}", part.name ? *part.name : fmt::format("Part {}", pv.first + 1), pv.second + 1);
    std::vector<TimedEvent> events;
    events.push_back({0, meta(0x03, std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()))});
    struct Edge {
      uint32_t tick;
      bool on;
      uint8_t key;
    };
    std::vector<Edge> edges;
    for (const Note& n : notes) {
      edges.push_back({n.start, true, n.key});
      edges.push_back({n.end, false, n.key});
    }
    // false sorts before true, so on one tick the ends come before the starts. When a pitch is
    // repeated without a gap, the old note is released first; the other way round its release
    // would silence the new one.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) {
      return std::tie(a.tick, a.on, a.key) < std::tie(b.tick, b.on, b.key);
    });
    for (const Edge& e : edges)
      events.push_back({e.tick, e.on ? Bytes{uint8_t(0x90 + ch), e.key, 80} : Bytes{uint8_t(0x80 + ch), e.key, 0}});
    f.notes += notes.size();
    track(f.bytes, std::move(events));
  }
  return f;
}

}  // namespace score_reader::musicxml::midi

namespace score_reader::musicxml {

// Each dot adds half of what was added before, up to four dots: a dotted quarter is 1 + 0.5, so 80
// of them a minute make 120 quarters. A rate of 0 or a unit not in the table gives no tempo.
std::optional<double> quarters_per_minute(const Metronome& m) {
  static constexpr std::pair<std::string_view, double> kQuarters[] = {
      {"maxima", 32}, {"long", 16},      {"breve", 8},     {"whole", 4},    {"half", 2},
      {"quarter", 1}, {"eighth", 0.5},   {"16th", 0.25},   {"32nd", 0.125}, {"64th", 0.0625}};
  if (m.per_minute == 0) return std::nullopt;
  for (const auto& [name, q] : kQuarters)
    if (m.beat_unit == name) {
      double dotted = q, add = q;
      for (uint8_t d = 0; d < m.dots && d < 4; ++d) dotted += (add /= 2);
      return dotted * m.per_minute;
    }
  return std::nullopt;
}

// Marks with words alone or an unusable metronome are passed over; the first that yields a tempo
// decides for the bar.
std::optional<double> bar_tempo(const PartBar& b) {
  for (const BarTempo& t : b.tempos)
    if (t.metronome)
      if (auto q = quarters_per_minute(*t.metronome)) return q;
  return std::nullopt;
}

}  // namespace score_reader::musicxml
