/*
 * Plans where QR codes go in a margin added to each page that has pins, and turns a text into the
 * modules and rectangles of a code. Each page's pins are sorted along the margin, spread so that
 * the codes do not overlap, and given a placement, a leader line and a badge at the pin. A side
 * margin that cannot hold its codes falls back to the bottom one, which can take several rows. The
 * encoder is a shared library loaded on first use, and its absence is reported as an ordinary
 * error.
 */
#include "shared/src/qr_export/qr_layout.hpp"

#include "shared/src/qr_export/qrencode.hpp"
#include "base/src/float_order.hpp"
#include "base/src/shared_library.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

namespace shared::qr_export {
namespace {

// A size that is zero, negative, infinite or not a number becomes 36; a comparison with NaN is
// false, so it needs no test of its own.
float code_side(float size) { return size > 0 && std::isfinite(size) ? size : 36.0f; }

using base::total_cmp;

QrPinBadge badge_at(QrPoint c) {
  QrPinBadge b;
  b.center = c;
  b.triangle[0] = {c.first - 1.05f, c.second - 1.4f};
  b.triangle[1] = {c.first - 1.05f, c.second + 1.4f};
  b.triangle[2] = {c.first + 1.575f, c.second};
  return b;
}

std::optional<QrPagePlan> layout_side(uint16_t page, float w, float h, const std::vector<QrPin>& pins,
                                      QrMarginSide side, bool labels, float s) {
  // The strip is 18 wider than the code, which leaves 9 on either side of it. With s = 36 and
  // labels on, p is 54, a block is 44 tall and the tops are at least 48 apart.
  const float p = s + 18, lab = labels ? 8.0f : 0.0f, block = s + lab;
  std::vector<float> wanted;
  for (const auto& pin : pins) wanted.push_back(pin.y * h - s / 2);
  auto tops = spread(wanted, block, block + 4, h);
  if (!tops) return std::nullopt;
  QrPagePlan plan;
  plan.page = page;
  plan.side = side;
  plan.page_size = {w, h};
  plan.new_size = {w + p, h};
  const bool left = side == QrMarginSide::Left;
  // A left strip pushes the page content right by p, so the leader's end at the pin has to add
  // this offset too.
  plan.content_offset = {left ? p : 0.0f, 0.0f};
  const float code_x = left ? (p - s) / 2 : w + (p - s) / 2;
  for (std::size_t i = 0; i < pins.size(); ++i) {
    const float t = (*tops)[i];
    plan.placements.push_back(placement(pins[i], code_x, t, w + p, h, s));
    // The leader starts at the middle of the code's edge that faces the page.
    QrLeader leader{{left ? code_x + s : code_x, t + s / 2},
                    {plan.content_offset.first + pins[i].x * w, pins[i].y * h}};
    plan.leaders.push_back(leader);
    plan.badges.push_back(badge_at(leader.to));
  }
  return plan;
}

}  // namespace

// Gives each block a start between 4 and hi, at least step apart and as near to its wish as the
// passes allow, or nothing when they cannot fit. Results keep the order of the input, so the
// caller's sorting decides the sequence.
std::optional<std::vector<float>> spread(const std::vector<float>& wanted, float block, float step, float extent) {
  const float hi = extent - 4 - block;
  if (hi < 4) return std::nullopt;
  const std::size_t n = wanted.size();
  if (n >= 2 && static_cast<float>(n - 1) * step > hi - 4) return std::nullopt;
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float c = std::clamp(wanted[i], 4.0f, hi);
    out[i] = i == 0 ? c : std::max(c, out[i - 1] + step);
  }
  // The forward pass may push the last block past hi; it is pulled back and the backward pass
  // moves its neighbours up. With extent 100, block 40 and step 44, hi is 56: wishes 50, 50 become
  // 50, 94, then 12, 56. The fit test above keeps the first one from falling below 4.
  if (n > 0) out[n - 1] = std::min(out[n - 1], hi);
  for (std::size_t i = n >= 2 ? n - 1 : 0; i-- > 0;) out[i] = std::min(out[i], out[i + 1] - step);
  return out;
}

QrAudioPlacement placement(const QrPin& pin, float x, float y, float grown_width, float grown_height, float size) {
  // The position is stored as a share of the grown page, while the size stays in page units.
  return QrAudioPlacement{
      pin.audio_id, timestamp_label(pin.page, pin.duration_secs), pin.url, x / grown_width, y / grown_height, size};
}

std::string timestamp_label(uint16_t page, std::optional<float> duration_secs) {
  // Pages count from 0 but are printed from 1. A missing, non-positive or non-finite duration
  // leaves just the page; otherwise it is rounded to at least one second, and minutes are not
  // folded into hours: 3661 seconds reads 61:01.
  const unsigned number = unsigned{page} + 1;
  if (!duration_secs || !(*duration_secs > 0) || !std::isfinite(*duration_secs)) return fmt::format("P. {}", number);
  // Every finite float is below 2^128, so its rounded value is held exactly, however long the
  // recording a file or a peer claims (a 64-bit count would wrap above 2^63 seconds).
  const auto secs = std::max<unsigned __int128>(
      1, static_cast<unsigned __int128>(std::round(static_cast<double>(*duration_secs))));
  return fmt::format("P. {} \u00B7 {}:{:02}", number, secs / 60, static_cast<unsigned>(secs % 60));
}

QrPagePlan layout_bottom(uint16_t page, float w, float h, const std::vector<QrPin>& pins, bool labels, float size) {
  const float s = code_side(size), p = s + 18, lab = labels ? 8.0f : 0.0f;
  std::vector<float> wanted;
  for (const auto& pin : pins) wanted.push_back(pin.x * w - s / 2);
  std::vector<std::pair<float, std::size_t>> spots;  // x, row
  if (auto xs = spread(wanted, s, p, w)) {
    for (float x : *xs) spots.emplace_back(x, 0);
  } else {
    // When one row is too short, the codes fill a grid from the left, at least one to a row. With
    // w = 200, s = 36 and p = 54, four pins need 162 but have 156, so floor(156 / 54) + 1 = 3 go
    // in the first row and the fourth starts the next.
    const auto per_row = static_cast<std::size_t>(std::max(1.0f, std::floor((w - 8 - s) / p) + 1));
    for (std::size_t i = 0; i < pins.size(); ++i)
      spots.emplace_back(4 + p * static_cast<float>(i % per_row), i / per_row);
  }
  std::size_t rows = 0;
  for (const auto& s2 : spots) rows = std::max(rows, s2.second + 1);
  QrPagePlan plan;
  plan.page = page;
  plan.side = QrMarginSide::Bottom;
  plan.page_size = {w, h};
  plan.new_size = {w, h + static_cast<float>(rows) * p};
  plan.content_offset = {0, 0};
  // Centres the code together with its label in the row: (54 - 36 - 8) / 2 = 5 above it with
  // labels, 9 without.
  const float pad = (p - s - lab) / 2;
  for (std::size_t i = 0; i < pins.size(); ++i) {
    const float x = spots[i].first, y = h + pad + static_cast<float>(spots[i].second) * p;
    plan.placements.push_back(placement(pins[i], x, y, plan.new_size.first, plan.new_size.second, s));
    QrLeader leader{{x + s / 2, y}, {pins[i].x * w, pins[i].y * h}};
    plan.leaders.push_back(leader);
    plan.badges.push_back(badge_at(leader.to));
  }
  return plan;
}

std::vector<QrPagePlan> layout_qr_pages(const std::vector<QrPoint>& page_sizes, const std::vector<QrPin>& pins,
                                        const QrLayoutOptions& options) {
  const float s = code_side(options.size);
  std::vector<QrPagePlan> plans;
  // A plan holds its page as 16 bits, so pages past 65536 are not planned; pins naming a page
  // outside the count are ignored.
  const std::size_t count = std::min<std::size_t>(page_sizes.size(), 65536);
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<QrPin> on_page;
    for (const auto& pin : pins)
      if (pin.page == i) on_page.push_back(pin);
    if (on_page.empty()) continue;
    const bool bottom = options.side == QrMarginSide::Bottom;
    std::stable_sort(on_page.begin(), on_page.end(), [bottom](const QrPin& a, const QrPin& b) {
      const float a1 = bottom ? a.x : a.y, b1 = bottom ? b.x : b.y;
      const float a2 = bottom ? a.y : a.x, b2 = bottom ? b.y : b.x;
      // A plain < on floats is no valid sort order once a NaN is among them. The second coordinate
      // and then the audio id settle ties, so the layout does not hang on the order of the pins.
      if (int c = total_cmp(a1, b1)) return c < 0;
      if (int c = total_cmp(a2, b2)) return c < 0;
      return a.audio_id < b.audio_id;
    });
    const auto page = static_cast<uint16_t>(i);
    const auto [w, h] = page_sizes[i];
    if (bottom) {
      plans.push_back(layout_bottom(page, w, h, on_page, options.labels, s));
      continue;
    }
    QrMarginSide side = options.side;
    // The index counts from 0, so the first page gets its strip on the right, the second on the
    // left, and so on.
    if (side == QrMarginSide::Auto) side = i % 2 == 0 ? QrMarginSide::Right : QrMarginSide::Left;
    auto plan = layout_side(page, w, h, on_page, side, options.labels, s);
    plans.push_back(plan ? std::move(*plan) : layout_bottom(page, w, h, on_page, options.labels, s));
  }
  return plans;
}

const QrencodeCalls& qrencode() {
  static const QrencodeCalls calls = [] {
    // Static, so that the library stays loaded after the lambda returns; the bound function
    // pointers point into it.
    static const base::SharedLibrary lib({"libqrencode.so.4"});
    QrencodeCalls c;
    c.ready = lib.bind(c.QRcode_encodeData, "QRcode_encodeData") &&
              lib.bind(c.QRcode_encodeString, "QRcode_encodeString") && lib.bind(c.QRcode_free, "QRcode_free");
    return c;
  }();
  return calls;
}

base::Result<QrMatrix> qr_matrix(const std::string& text) {
  // Cleared first, so that an older error is not taken for the encoder's.
  errno = 0;
  QRcode* code = nullptr;
  if (!qrencode().ready)
    errno = ENOENT;  // the library is not installed
  else if (text.find('\0') != std::string::npos)
    // A text with a zero byte goes whole as bytes (the segmenting reader stops at the first).
    code = qrencode().QRcode_encodeData(static_cast<int>(text.size()),
                                        reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M);
  else
    // The smallest version at level M, the text cut into numeric, alphanumeric and byte
    // segments as suits it best, case kept.
    code = qrencode().QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  // The encoder reports a failure through errno alone (ERANGE: the text is too long for the
  // largest version); its text is the system's text of that error.
  if (!code) return base::err(std::strerror(errno));
  QrMatrix m;
  m.width = static_cast<uint32_t>(code->width);
  m.modules.resize(std::size_t{m.width} * m.width);
  // Only the lowest bit of a module byte tells dark from light; libqrencode keeps other flags in
  // the rest.
  for (std::size_t i = 0; i < m.modules.size(); ++i) m.modules[i] = (code->data[i] & 1) != 0;
  // The matrix has its own copy by now, and the code must be released by the library that
  // allocated it.
  qrencode().QRcode_free(code);
  return m;
}

// Joins dark modules into horizontal runs one module tall, so fewer rectangles are drawn; runs are
// not merged across rows. A row of dark, dark, light, dark gives a rectangle 2 wide at x = 0 and
// one 1 wide at x = 3.
std::vector<QrRect> qr_dark_rects(const QrMatrix& matrix) {
  std::vector<QrRect> out;
  const uint32_t n = matrix.width;
  for (uint32_t y = 0; y < n; ++y) {
    for (uint32_t x = 0; x < n;) {
      if (!matrix.modules[std::size_t{y} * n + x]) {
        ++x;
        continue;
      }
      uint32_t end = x;
      while (end < n && matrix.modules[std::size_t{y} * n + end]) ++end;
      out.push_back({x, y, end - x, 1});
      x = end;
    }
  }
  return out;
}

}  // namespace shared::qr_export
