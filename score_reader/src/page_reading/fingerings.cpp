#include "score_reader/src/page_reading/fingerings.hpp"

#include <algorithm>
#include <cmath>

#include "score_reader/src/scene/text.hpp"

namespace score_reader::page_reading {

using notation::DetectedFingering;
using notation::FingeringCategory;
using page::Token;

namespace {

bool all_of_chars(std::string_view s, std::string_view set) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) { return set.find(c) != std::string_view::npos; });
}

// A tuplet number over a beam, or a number by a line (a bar number), is kept whole.
bool number_kept_whole(const page::PageScene& scene, const Token& t) {
  const float size = t.size, mid = (t.top + t.bottom) / 2, cx = (t.x0 + t.x1) / 2;
  if (scene.prims) {
    const float w = scene.page_size.first, h = scene.page_size.second;
    for (const auto& v : scene.prims->vlines) {
      float x = v.x * w, lo = std::min(v.y0, v.y1) * h - 6 * size, hi = std::max(v.y0, v.y1) * h + 6 * size;
      float d = t.x0 - x;
      if (d >= -0.5f * size && d < 1.5f * size && mid >= lo && mid <= hi) return true;
    }
  }
  for (const auto& b : scene.beams) {
    float len = std::fabs(b.x1 - b.x0);
    if (len < 2 * size) continue;
    if (std::fabs(cx - (b.x0 + b.x1) / 2) > 0.2f * len) continue;
    float y = len < 0.001f ? (b.y0 + b.y1) / 2 : b.y0 + (b.y1 - b.y0) * (cx - b.x0) / (b.x1 - b.x0);
    if (std::fabs(y - mid) <= 2.5f * size) return true;
  }
  return false;
}

Rect clamped(float l, float t, float r, float b, const page::PageScene& scene) {
  const float w = scene.page_size.first, h = scene.page_size.second;
  return Rect{std::max(0.0f, l / w), std::max(0.0f, t / h), std::min(1.0f, r / w), std::min(1.0f, b / h)};
}

bool inside_tab(const page::PageScene& scene, float x, float y) {
  for (const auto& t : scene.tab_sets)
    if (x >= t.left - t.space && x <= t.right + t.space && y >= t.top - 0.5f * t.space &&
        y <= t.bottom + 0.5f * t.space)
      return true;
  return false;
}

}  // namespace

bool finger_letter(std::string_view text) { return text.size() == 1 && all_of_chars(text, "pimac"); }

bool string_number_text(std::string_view text) {
  auto chars = scene_text::characters(text);
  if (chars.size() == 1) {
    char32_t c = chars[0].first;
    if ((c >= 0x2460 && c <= 0x2465) || (c >= 0x2776 && c <= 0x277B)) return true;
    return c < 0x80 && std::string_view("!#$%^@").find(char(c)) != std::string_view::npos;
  }
  return text.size() == 3 && text[0] == '(' && text[2] == ')' && text[1] >= '1' && text[1] <= '6';
}

std::vector<Run> split_runs(const page::PageScene& scene) {
  std::vector<Run> out;
  for (const Token& t : scene.tokens) {
    const std::string& s = t.text;
    bool split = false;
    if (t.whole && s.size() >= 2 && s.size() <= 4) {
      if (all_of_chars(s, "0123456"))
        split = !number_kept_whole(scene, t);
      else if (all_of_chars(s, "pimac") && s.find("pp") == std::string::npos && s.find("mp") == std::string::npos)
        split = true;
    }
    if (!split) {
      out.push_back(Run{t, 0});
      continue;
    }
    std::size_t group = out.size() + 1, n = s.size();
    for (std::size_t k = 0; k < n; ++k) {
      Token piece = t;
      piece.text = s.substr(k, 1);
      piece.x0 = t.x0 + float(k) * (t.x1 - t.x0) / float(n);
      piece.x1 = t.x0 + float(k + 1) * (t.x1 - t.x0) / float(n);
      out.push_back(Run{piece, group});
    }
  }
  return out;
}

notation::PageFingerings page_fingerings(const page::PageScene& scene, const std::vector<Run>& runs) {
  notation::PageFingerings out;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Token& t = runs[i].token;
    const float cx = (t.x0 + t.x1) / 2, cy = (t.top + t.bottom) / 2;
    if (inside_tab(scene, cx, cy)) continue;
    auto staff = scene.staff_near(cx, cy, 6, 1, 1);
    if (!staff) continue;
    const auto& st = scene.staves[*staff];
    const float sp = st.space;
    const bool letter = finger_letter(t.text);
    const bool number = string_number_text(t.text);
    const bool stand_in = number && t.text.size() == 1;
    if ((letter || stand_in) ? t.size > 2.7f * sp : t.size > 1.9f * sp) continue;
    DetectedFingering f;
    f.staff_index = *staff;
    f.text = t.text;
    if (number) {
      // A circled-digit stand-in right after a word's letter belongs to the word.
      float m = std::max(t.size, 1.0f);
      bool in_word = std::any_of(runs.begin(), runs.begin() + std::ptrdiff_t(i), [&](const Run& r) {
        const Token& o = r.token;
        return !o.text.empty() && std::isalpha(static_cast<unsigned char>(o.text.back())) &&
               std::fabs(o.bottom - t.bottom) < 0.5f * m && std::fabs(o.x1 - t.x0) <= 0.3f * m;
      });
      if (in_word) continue;
      f.category = FingeringCategory::StringNumber;
      f.rect = clamped(t.x0 - 1.5f, t.top - 1.5f, t.x1 + 1.5f, t.bottom + 1.5f, scene);
      out.fingerings.push_back(f);
      continue;
    }
    const float inset = 0.06f * (t.x1 - t.x0);
    if (t.text.size() == 1 && t.text[0] >= '0' && t.text[0] <= '4') {
      // A digit above the staff at its start is a bar number, not a fingering.
      if (cy < st.top && cx < st.left + 3 * sp) continue;
      bool tuplet = std::any_of(scene.tuplets.begin(), scene.tuplets.end(), [&](const page::Tuplet& u) {
        return cx >= u.bbox.left && cx <= u.bbox.right && cy >= u.bbox.top && cy <= u.bbox.bottom;
      });
      if (tuplet) continue;
      f.category = FingeringCategory::LeftHand;
      f.rect = clamped(t.x0 + inset - 0.5f, t.baseline - 0.72f * t.size - 0.5f, t.x1 - inset + 0.5f, t.baseline + 0.5f,
                       scene);
      out.fingerings.push_back(f);
    } else if (t.text == "T") {
      f.category = FingeringCategory::LeftHand;
      f.rect = clamped(t.x0 + inset - 0.5f, t.baseline - 0.72f * t.size - 0.5f, t.x1 - inset + 0.5f, t.baseline + 0.5f,
                       scene);
      out.fingerings.push_back(f);
    } else if (letter) {
      float m = std::max(t.size, 1.0f);
      std::size_t words = 0;
      for (const Run& r : runs) {
        const Token& o = r.token;
        float ox = (o.x0 + o.x1) / 2;
        if (&r == &runs[i] || std::fabs(o.bottom - t.bottom) >= 0.5f * m || ox < st.left || ox > st.right) continue;
        auto letters = std::count_if(o.text.begin(), o.text.end(),
                                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
        if (letters >= 2 && !all_of_chars(o.text, "pimac")) ++words;
      }
      if (words >= 2) continue;
      f.category = FingeringCategory::RightHand;
      f.rect = clamped(t.x0 + inset - 0.5f, t.baseline - 0.72f * t.size - 0.5f, t.x1 - inset + 0.5f,
                       t.baseline + 0.22f * t.size + 0.5f, scene);
      out.fingerings.push_back(f);
    }
  }
  return out;
}

}  // namespace score_reader::page_reading
