/*
 * Builds a fixed, synthetic sidecar state in memory from loop indices alone, with no randomness or
 * file input, so repeated calls give the same content. One loop fills the embedded PDF, and a
 * second picks a mark's kind, page and position from its index. Each mark carries an id that also
 * serves as its key in the container for its kind.
 */
#include "bench/sidecar/sidecar_bench_state.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace sidecar_bench {

namespace sc = client::sidecar;

namespace {

// The index fills the first field, so ids stay distinct: 1 gives
// 00000001-0000-7000-8000-000000001eef.
std::string id(std::size_t i) { return fmt::format("{:08x}-0000-7000-8000-{:012x}", i, i * 7919); }

}  // namespace

sc::SidecarState big_state() {
  sc::SidecarState s;
  s.pdf_path = "/scores/bench.pdf";
  s.embedded_pdf = sc::Bytes(kPdfBytes);
  // The cast keeps the low byte, so index 2 gives 262, stored as 6; as 131 is odd, the pattern
  // repeats only every 256 bytes.
  for (std::size_t i = 0; i < kPdfBytes; ++i) (*s.embedded_pdf)[i] = static_cast<uint8_t>(i * 131);
  for (std::size_t i = 0; i < kMarks; ++i) {
    const std::string k = id(i);
    const uint16_t page = static_cast<uint16_t>(i % 40);
    // Both lie in [0, 1). 97 and 89 share no factor, so an (x, y) pair would recur only after
    // 8,633 marks, more than kMarks.
    const float x = static_cast<float>(i % 97) / 97.0f, y = static_cast<float>(i % 89) / 89.0f;
    switch (i % 12) {
      // Three remainders of twelve make strokes: 1,251 of the 5,000 marks, or 50,040 points.
      case 0:
      case 1:
      case 2: {
        client::model::StrokeData st{k, "Teacher", page, {}, {20, 40, 200, 255}, 2.0f};
        for (int p = 0; p < 40; ++p) st.points.push_back({x + 0.001f * static_cast<float>(p), y});
        s.strokes.emplace(k, std::move(st));
        break;
      }
      case 3:
        s.texts.emplace(k, client::model::TextData{k, "Teacher", page, {x, y}, "poco rit.", {0, 0, 0, 255}, 12});
        break;
      case 4:
        s.comments.emplace(
            k, client::model::CommentData{k, "Teacher", page, {x, y}, "Breathe here", {255, 0, 0, 255}, 1734400000000});
        break;
      case 5:
        s.zorv_stamps.emplace(k,
                              client::model::ZorvStampData{k, "Teacher", page, {x, y}, client::model::ZorvFinger::A});
        break;
      case 6:
        s.notation_stamps.emplace(k, shared::notation_stamp::NotationStampData{k, "Teacher", page, {x, y}});
        break;
      case 7: {
        shared::chord_symbol::ChordStampData c;
        c.id = k;
        c.author = "Teacher";
        c.page_index = page;
        c.pos = {x, y};
        c.chord.kind = shared::chord_symbol::ChordKind::Dominant7;
        c.chord.alterations = {shared::chord_symbol::Alteration::Flat9};
        s.chord_stamps.emplace(k, std::move(c));
        break;
      }
      case 8: {
        shared::hairpin_guide::HairpinGuideData h;
        h.id = k;
        h.page_index = page;
        h.start = {x, y};
        h.end = {x + 0.1f, y};
        s.hairpin_guides.emplace(k, std::move(h));
        break;
      }
      case 9: {
        shared::staff_bar::StaffBarData b;
        b.id = k;
        b.page_index = page;
        b.events.assign(8,
                        {shared::metronome::NoteValue::Eighth, false, {{4, shared::staff_bar::StaffAccidental::None}}});
        s.staff_bars.emplace(k, std::move(b));
        break;
      }
      case 10: s.masks.emplace(k, shared::masking_tape::MaskingTapeData{k, "Teacher", page}); break;
      // Only remainder 11 gets here, which makes 416 fingerboards.
      default: {
        auto fb = shared::violin_fingerboard::ViolinFingerboardData::from_preset(
            k, "Teacher", page, shared::violin_fingerboard::FingerboardPreset::FirstHigh2, {0, 0, 0, 255}, {x, y}, 1);
        s.violin_fingerboards.emplace(k, std::move(fb));
        break;
      }
    }
  }
  // Added once, on top of the kMarks marks.
  s.audios.emplace("audio", client::model::AudioData{"audio", "Teacher", 0, {0.5f, 0.5f}, sc::Bytes(64000, 7)});
  return s;
}

}  // namespace sidecar_bench
