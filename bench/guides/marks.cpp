/*
 * Generates a fixed list of records for the layout code to work on. The index alone decides each
 * record's kind and, for the kinds that have one, its place on the page, so every call returns the
 * same marks in the same order. That lets a caller identify a record by its index.
 */
#include "bench/guides/marks.hpp"

#include <cstdint>

namespace guides_bench {

std::vector<Mark> marks() {
  namespace sb = shared::staff_bar;
  using NV = shared::metronome::NoteValue;
  std::vector<Mark> out;
  for (int i = 0; i < 500; ++i) {
    // A grid of 20 columns and 25 rows in page fractions: i = 45 is column 5, row 2, so x = 0.25
    // and y = 0.08. The integer division i / 20 is intended, as it gives the row.
    const float x = static_cast<float>(i % 20) / 20, y = static_cast<float>(i / 20) / 25;
    // 500 is 62 full rounds of eight plus four, so cases 0 to 3 occur 63 times and the others 62.
    switch (i % 8) {
      // The grid position is not used for a staff bar.
      case 0: {
        sb::StaffBarData b;
        b.time = sb::TimeSig{4, 4};
        b.length = 300;
        for (int e = 0; e < 8; ++e) {
          sb::StaffEvent ev;
          ev.value = NV::Eighth;
          // Two heads four positions apart that climb with e: -3 and 1 at first, 4 and 8 at the
          // last event.
          ev.heads = {{static_cast<std::int8_t>(e - 3), sb::StaffAccidental::Sharp},
                      {static_cast<std::int8_t>(e + 1), sb::StaffAccidental::None}};
          b.events.push_back(ev);
        }
        out.push_back(b);
        break;
      }
      case 1:
        out.push_back(shared::piano_keyboard::PianoKeyboardData::from_preset(
            "k", "a", 0, {x, y}, shared::piano_keyboard::KeyboardPreset::FiveFinger, 3,
            shared::piano_keyboard::KeyLabels::Pitches, shared::piano_keyboard::KeyboardHand::Right, 1,
            {0, 0, 0, 255}));
        break;
      case 2: {
        shared::piano_guide::PianoGuideData g;
        // Indices 2, 10 and 18 give 2, 1 and 0, so the guides take turns through three kinds.
        g.kind = static_cast<shared::piano_guide::PianoGuideKind>(i % 3);
        g.start = {x, y};
        // The largest x here is 0.9 and the largest y 0.96, so the end stays within the page.
        g.end = {x + 0.1f, y + 0.02f};
        g.notches = {0.3f, 0.6f};
        g.style.substitution = shared::piano_guide::SubstitutionMark::CrossOver3;
        out.push_back(g);
        break;
      }
      case 3: {
        shared::piano_keyboard::PianoMarkData m;
        m.pos = {x, y};
        m.mark =
            shared::piano_keyboard::Harmony{{shared::piano_keyboard::Numeral::V7, shared::piano_keyboard::Figure::Cad64,
                                             shared::piano_keyboard::VoiceBalance::Alto}};
        out.push_back(m);
        break;
      }
      case 4: {
        shared::violin_guide::ViolinGuideData g;
        g.start = {x, y};
        g.end = {x + 0.2f, y + 0.05f};
        g.style.line_style = shared::violin_guide::ShiftLineStyle::Portamento;
        g.style.show_guide_note = true;
        out.push_back(g);
        break;
      }
      case 5:
        out.push_back(shared::violin_fingerboard::ViolinFingerboardData::from_preset(
            "f", "a", 0, shared::violin_fingerboard::FingerboardPreset::FirstHigh2, {0, 0, 0, 255}, {x, y}, 1));
        break;
      case 6: {
        shared::violin_harmonic::ViolinHarmonicData h;
        h.pos = {x, y};
        h.harmonic_type = shared::violin_harmonic::HarmonicType::Artificial;
        h.stopped_pitch = 69;
        out.push_back(h);
        break;
      }
      // Only remainder 7 gets here.
      default: {
        shared::chord_symbol::ChordStampData c;
        c.pos = {x, y};
        c.chord.kind = shared::chord_symbol::ChordKind::Dominant7;
        c.chord.alterations = {shared::chord_symbol::Alteration::Flat9, shared::chord_symbol::Alteration::Sharp11};
        c.chord.bass = shared::chord_symbol::Pitch{shared::chord_symbol::Letter::B};
        out.push_back(c);
        break;
      }
    }
  }
  return out;
}

}  // namespace guides_bench
