#pragma once
// Masking tape laid over the printed music: the record, the rule that turns a drag into a tape,
// the paint order, the hit tests and the paint primitives of one tape; and the live state every
// participant of a room shares (covered, see-through, open, flashed, unveiled).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"
#include "shared/src/mark_point/mark_point.hpp"
#include "shared/src/masking_tape/tape_style.hpp"

namespace shared::masking_tape {

using Vec2 = std::array<float, 2>;
using Rgb = std::array<std::uint8_t, 3>;

struct TapeColors {
  Rgb body, caps, edge;
};
const TapeColors& colors(TapeStyle style);
inline constexpr Rgb kShadow = {43, 34, 28};

enum class MaskPart { Start, End, Body };
TESSALINE_ENUM(MaskPart, Start, End, Body)

struct MaskingTapeData {
  std::string id;
  std::string author;
  std::uint16_t page_index = 0;
  MaskShape shape = MaskShape::Strip;
  Vec2 start = {0, 0};
  Vec2 end = {0, 0};
  TapeStyle style = TapeStyle::Ivory;
  std::optional<std::uint32_t> flash_ms;  // 1000, 2000 or 3000; absent: a tap does not flash
  std::int64_t created_at = 0;            // unix milliseconds
  TESSALINE_RECORD(MaskingTapeData, id, author, page_index, shape, start, end, style, flash_ms, created_at)
  bool operator==(const MaskingTapeData&) const = default;

  template <class F>
  void map_points(F&& f) {
    mark_point::map_point(start, f);
    mark_point::map_point(end, f);
  }

  // Coordinates into 0..1 (not finite: 0); a flash length other than 1, 2 or 3 s dropped.
  MaskingTapeData sanitized() const;
  // left, top, right, bottom of the covered rectangle, page-normalised.
  std::array<float, 4> rect() const;
};

// The tape rectangle (left, top, right, bottom) of a drag from p0 to p1.
std::array<float, 4> placement(MaskShape shape, Vec2 p0, Vec2 p1, float sx, float sy);
// Stable sort by created_at, then id as bytes.
void paint_order(std::vector<MaskingTapeData>& tapes);
// The tape painted on top under the pointer (normalised), its rectangle grown by 4 units.
const MaskingTapeData* topmost_hit(const std::vector<MaskingTapeData>& tapes, Vec2 pointer, float sx, float sy);
std::optional<MaskPart> hit_part(const MaskingTapeData& tape, Vec2 pointer, float sx, float sy, float handle_radius);

enum class PrimitiveKind : std::uint8_t { Fill = 0, Outline = 1, DashedOutline = 2 };

struct TapePrimitive {
  std::array<float, 4> rect = {0, 0, 0, 0};  // x, y, width, height
  float radius = 0;
  float line_width = 0;
  std::array<std::uint8_t, 4> color = {0, 0, 0, 0};
  PrimitiveKind kind = PrimitiveKind::Fill;
  bool operator==(const TapePrimitive&) const = default;
};

// The paint list of one tape of rectangle (x, y, w, h) at an opacity, withdrawn from the left by
// the unveil progress.
std::vector<TapePrimitive> layout_unveiling(TapeStyle look, std::array<float, 4> rect, bool selected, float opacity,
                                            float unveil);
std::vector<TapePrimitive> layout(TapeStyle look, std::array<float, 4> rect, bool selected, float opacity);

// ---- live states ----

enum class MaskState { Down, Lifted, Open };
TESSALINE_ENUM(MaskState, Down, Lifted, Open)
float opacity(MaskState s);  // 1, 0.25, 0

inline constexpr std::uint32_t kUnveilMs = 30000;
inline constexpr std::uint32_t kFadeMs = 250;

// 1000, 2000 and 3000 pass; anything else is 0 (off).
std::uint32_t clamp_flash_ms(std::uint32_t ms);
// "1s", "2s", "3s", else "Off".
std::string flash_label(std::uint32_t ms);

struct MaskStateData {
  MaskState state = MaskState::Down;
  std::uint32_t flash_seq = 0;
  std::uint32_t flash_ms = 0;
  TESSALINE_RECORD(MaskStateData, state, flash_seq, flash_ms)
  bool operator==(const MaskStateData&) const = default;

  MaskStateData sanitized() const;
  // Down with the next sequence number and the length; an illegal length changes nothing.
  MaskStateData flashed(std::uint32_t length) const;
};

// The per-participant timer of flashes and unveilings. Times are monotonic milliseconds.
class FlashTracker {
 public:
  bool start(const std::string& id, const MaskStateData& s, std::uint64_t now);
  bool observe(const std::string& id, const MaskStateData& s, std::uint64_t now);
  // (elapsed, length) of a running flash, until 250 ms after its end.
  std::optional<std::pair<std::uint64_t, std::uint32_t>> flash(const std::string& id, std::uint64_t now) const;
  // (unveiling running, elapsed).
  std::pair<bool, std::uint64_t> unveil(const std::string& id, std::uint64_t now) const;
  void forget(const std::string& id);
  bool is_animating(std::uint64_t now);

 private:
  struct Running {
    std::uint64_t started;
    std::uint32_t length;
  };
  std::map<std::string, std::uint32_t> seen_;
  std::map<std::string, Running> running_;
};

struct Cover {
  float opacity = 1;
  float progress = 0;
  bool operator==(const Cover&) const = default;
};
Cover cover(const MaskStateData& s, std::optional<std::pair<std::uint64_t, std::uint32_t>> flash,
            std::pair<bool, std::uint64_t> unveil);

// What a tap on a tape does: nothing of its own (the tool then turns the tape between covered
// and see-through), or the tape's flash of that many milliseconds.
namespace tap_actions {
struct Nothing {
  bool operator==(const Nothing&) const = default;
};
struct Flash {
  std::uint32_t length_ms = 0;
  bool operator==(const Flash&) const = default;
};
}  // namespace tap_actions
using TapAction = std::variant<tap_actions::Nothing, tap_actions::Flash>;
TapAction tap_action(std::optional<std::uint32_t> flash_ms, std::uint8_t standing);

// The press held on "Peek All": the time (ms) the press began, none while no hold runs; whether
// the hold already showed everything (it does so once).
struct HoldToPeek {
  std::optional<std::uint64_t> pressed_at;
  bool fired = false;
  float progress(std::uint64_t now) const;  // 0..1 over 5 s
};

}  // namespace shared::masking_tape
