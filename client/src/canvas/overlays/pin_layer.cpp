// The audio pins' layer: the pins read from the shared document and painted with their takes.
#include <algorithm>
#include <cstring>
#include <map>

#include "client/src/canvas/overlays/layers.hpp"
#include "client/src/canvas/paint/string_painters.hpp"
#include "client/src/tools/echo_takes.hpp"
#include "base/src/utf8.hpp"

namespace client::canvas::overlays {

// ---- audio pins ---------------------------------------------------------------------------------

namespace {

// Reads n bytes, least significant first, by walking back from the last: 34 12 (hex) gives 0x12,
// then 0x1234. It needs at <= b.size(), since the subtraction is unsigned, and n of at most 8 to
// fit v. The position moves only on success.
bool read_le(std::span<const std::uint8_t> b, std::size_t& at, std::size_t n, std::uint64_t& v) {
  if (b.size() - at < n) return false;
  v = 0;
  for (std::size_t i = n; i-- > 0;) v = (v << 8) | b[at + i];
  at += n;
  return true;
}

// A text of the record: its length, then as many bytes of UTF-8 (an entry whose text is not
// UTF-8 does not read as an audio note).
bool read_text(std::span<const std::uint8_t> b, std::size_t& at, std::string& s) {
  // The length is compared with the bytes left before it is used, so an oversized one fails
  // without the sum at + n ever being formed. On failure the position may already stand past the
  // length.
  std::uint64_t n = 0;
  if (!read_le(b, at, 8, n) || n > b.size() - at) return false;
  if (!base::utf8_valid(b.subspan(at, std::size_t(n)))) return false;
  s.assign(reinterpret_cast<const char*>(b.data() + at), std::size_t(n));
  at += std::size_t(n);
  return true;
}

// The four bytes are taken as the float's bit pattern, not converted as a number; memcpy does this
// without breaking aliasing rules.
bool read_f32(std::span<const std::uint8_t> b, std::size_t& at, float& f) {
  std::uint64_t v = 0;
  if (!read_le(b, at, 4, v)) return false;
  const auto u = static_cast<std::uint32_t>(v);
  std::memcpy(&f, &u, 4);
  return true;
}

}  // namespace

// The fields have no tags, so the reads must keep the record's order. The closing length is only
// checked to fit in the remaining bytes; the data it covers is not copied, which keeps reading
// every pin's head cheap.
std::optional<PinPlace> read_pin_place(std::span<const std::uint8_t> b) {
  PinPlace p;
  std::size_t at = 0;
  std::uint64_t page = 0, wav = 0;
  if (!read_text(b, at, p.id) || !read_text(b, at, p.author) || !read_le(b, at, 2, page) ||
      !read_f32(b, at, p.pos[0]) || !read_f32(b, at, p.pos[1]) || !read_le(b, at, 8, wav) || wav > b.size() - at)
    return std::nullopt;
  p.page = static_cast<std::uint16_t>(page);
  return p;
}

// Heads of all pins are gathered before the page filter, because new takes are worked out over the
// whole board. The result keeps the map's order.
std::vector<PinOnPage> pins_on_page(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn,
                                    std::uint16_t page, const TakeViewer& viewer,
                                    const std::function<bool(std::string_view id, std::string_view author)>& shows) {
  std::vector<PinOnPage> out;
  const auto map = doc.get_map("audios_map");
  if (!map) return out;
  // Every pin's head, read once, in the map's own order.
  std::vector<PinPlace> pins;
  map->for_each(txn, [&](std::string_view key, const platform::crdt::Value& value) {
    if (!value.is_bytes()) return;
    if (auto p = read_pin_place(value.as_bytes())) {
      p->key = std::string(key);
      pins.push_back(std::move(*p));
    }
  });
  // The takes: counted by the pin id each one leads with; takes of pins not on the board are
  // counted but never new.
  const std::map<std::string, std::size_t> counts = tools::echo_takes::counts_by_pin(doc, txn);
  // Stays empty when there are no takes at all, so no pin is marked new.
  std::vector<std::string> fresh;
  if (!counts.empty()) {
    std::map<std::string, std::string> authors;
    for (const PinPlace& p : pins) authors.emplace(p.key, p.author);
    fresh = tools::echo_takes::pins_with_new_takes(doc, txn, viewer.user, viewer.role, authors);
  }
  for (PinPlace& p : pins) {
    if (p.page != page || !shows(p.id, p.author)) continue;
    PinTakes t;
    if (const auto c = counts.find(p.id); c != counts.end()) t.count = c->second;
    // The binary search needs fresh to be sorted by id in ascending order.
    t.new_take = std::binary_search(fresh.begin(), fresh.end(), p.id);
    // The pin is moved out last, after its id has served both lookups.
    out.push_back({std::move(p), t});
  }
  return out;
}

// Shapes are added back to front, so the order matters: the shadow, set 1.8 lower, comes first,
// then the selection ring, the disc, its rims and the symbol.
void paint_audio_pin(Shapes& out, Vec2 c, bool selected, const PinTakes& takes) {
  out.push_back(theme::CircleShape{c + Vec2{0, 1.8f}, kPinRadius, theme::rgba(0, 0, 0, 45), {}});
  if (selected)
    out.push_back(theme::CircleShape{c, 18.5f, theme::kTransparent, theme::Stroke{2.2f, theme::rgb(0x32, 0x96, 0xFF)}});
  out.push_back(
      theme::CircleShape{c, kPinRadius, selected ? theme::rgb(0xF0, 0x32, 0x41) : theme::rgb(0xE1, 0x2A, 0x3A), {}});
  out.push_back(theme::CircleShape{c, 12.5f, theme::kTransparent, theme::Stroke{0.8f, theme::rgba(133, 133, 133, 60)}});
  out.push_back(
      theme::CircleShape{c, kPinRadius, theme::kTransparent, theme::Stroke{1.3f, theme::rgba(244, 244, 244, 230)}});
  // The closed, filled triangle sits left of centre, leaving the right half to the two open
  // strokes.
  out.push_back(
      theme::PathShape{{c + Vec2{-4.5f, -4.5f}, c + Vec2{-4.5f, 4.5f}, c + Vec2{-0.5f, 0}}, true, theme::kWhite, {}});
  const theme::Stroke wave{1.4f, theme::kWhite};
  out.push_back(theme::PathShape{
      {c + Vec2{2.5f, -3.5f}, c + Vec2{4.3f, 0}, c + Vec2{2.5f, 3.5f}}, false, theme::kTransparent, wave});
  out.push_back(
      theme::PathShape{{c + Vec2{5.5f, -6}, c + Vec2{7.9f, 0}, c + Vec2{5.5f, 6}}, false, theme::kTransparent, wave});
  // Added last so that the badge lies over the disc; a pin without takes gets none.
  if (takes.count > 0) paint::paint_take_badge(out, takes.count, takes.new_take, c, kPinRadius);
}

}  // namespace client::canvas::overlays
