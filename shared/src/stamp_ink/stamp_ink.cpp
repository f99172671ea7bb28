#include "shared/src/stamp_ink/stamp_ink.hpp"

#include <cmath>

#include "base/src/fields.hpp"

namespace shared::stamp_ink {

namespace {

struct Row {
  std::string_view key;
  float half_width;
  float half_height;
};

// The rows measured once and kept as they were: they win over the measured table below.
constexpr Row kRows[] = {
    {"zorv:P", 0.223f, 0.358f},
    {"zorv:I", 0.053f, 0.363f},
    {"zorv:M", 0.35f, 0.265f},
    {"zorv:A", 0.193f, 0.273f},
    {"zorv:X", 0.278f, 0.348f},
    {"lh:F1", 0.125f, 0.348f},
    {"lh:F0", 0.225f, 0.363f},
    {"string:X", 0.333f, 0.418f},
    {"accidental:Sharp", 0.115f, 0.38f},
    {"accidental:Flat", 0.103f, 0.335f},
    {"accidental:Natural", 0.093f, 0.358f},
    {"notation:Staccato", 0.058f, 0.058f},
    {"notation:Tenuto", 0.503f, 0.03f},
    {"notation:Fermata", 0.333f, 0.178f},
    {"notation:Arpeggio", 0.075f, 0.49f},
    {"notation:HalfNoteUp", 0.173f, 0.515f},
    {"notation:WholeRest", 0.143f, 0.075f},
    {"notation:DynamicPPP", 0.758f, 0.273f},
    {"notation:PocoAPoco", 1.614f, 0.218f},
    {"piano:1", 0.1f, 0.278f},
    {"piano:(1)", 0.41f, 0.39f},
    {"piano:R1", 0.355f, 0.28f},
    {"piano:(R1)", 0.658f, 0.39f},
    {"piano:L1", 0.308f, 0.278f},
    {"piano:(L1)", 0.61f, 0.39f},
    {"piano:2", 0.165f, 0.285f},
    {"piano:(2)", 0.41f, 0.39f},
    {"piano:R2", 0.405f, 0.285f},
    {"piano:(R2)", 0.658f, 0.39f},
    {"piano:L2", 0.358f, 0.285f},
    {"piano:(L2)", 0.61f, 0.39f},
    {"piano:3", 0.168f, 0.293f},
    {"piano:(3)", 0.41f, 0.39f},
    {"piano:R3", 0.405f, 0.293f},
    {"piano:(R3)", 0.658f, 0.39f},
    {"piano:L3", 0.358f, 0.293f},
    {"piano:(L3)", 0.61f, 0.39f},
    {"piano:4", 0.19f, 0.278f},
    {"piano:(4)", 0.41f, 0.39f},
    {"piano:R4", 0.42f, 0.28f},
    {"piano:(R4)", 0.658f, 0.39f},
    {"piano:L4", 0.373f, 0.278f},
    {"piano:(L4)", 0.61f, 0.39f},
    {"piano:5", 0.168f, 0.285f},
    {"piano:(5)", 0.41f, 0.39f},
    {"piano:R5", 0.408f, 0.288f},
    {"piano:(R5)", 0.658f, 0.39f},
    {"piano:L5", 0.36f, 0.285f},
    {"piano:(L5)", 0.61f, 0.39f},
    {"piano:\U0001D1AE", 0.638f, 0.37f},
    {"piano:\U0001D1AF", 0.29f, 0.283f},
    {"piano:U.C.", 0.45f, 0.2f},
    {"piano:T.C.", 0.433f, 0.2f},
    {"piano:Sost.", 0.568f, 0.2f},
    {"violin:\U0001D112", 0.093f, 0.153f},
    {"violin:Fr.", 0.3f, 0.215f},
    {"violin:Pt.", 0.325f, 0.218f},
    {"violin:\u00bd Pos.", 0.778f, 0.198f},
    {"violin:I\u00aa", 0.173f, 0.248f},
    {"violin:II\u00aa", 0.26f, 0.248f},
    {"violin:III\u00aa", 0.348f, 0.248f},
    {"violin:IV\u00aa", 0.39f, 0.248f},
    {"violin:V\u00aa", 0.33f, 0.248f},
    {"violin:VI\u00aa", 0.418f, 0.248f},
    {"violin:VII\u00aa", 0.505f, 0.248f},
    {"violin:I", 0.02f, 0.175f},
    {"violin:II", 0.083f, 0.175f},
    {"violin:III", 0.145f, 0.175f},
    {"violin:IV", 0.198f, 0.175f},
    {"violin:sul G", 0.558f, 0.22f},
    {"violin:sul D", 0.573f, 0.22f},
    {"violin:sul A", 0.57f, 0.22f},
    {"violin:sul E", 0.538f, 0.22f},
    {"violin:+", 0.228f, 0.248f},
    {"violin:col legno", 1.08f, 0.268f},
    {"violin:ricochet", 0.965f, 0.22f},
    {"violin:con sord.", 1.078f, 0.22f},
    {"violin:senza sord.", 1.33f, 0.22f},
};

// Every stamped glyph measured in the compiled-in fonts (client/src/canvas/glyph_ratios).
constexpr Row kMeasured[] = {
#include "shared/src/stamp_ink/measured_ratios.inc"
};

}  // namespace

std::optional<std::pair<float, float>> glyph_ratio(std::string_view key) {
  for (const Row& r : kRows) {
    if (r.key == key) return std::pair{r.half_width, r.half_height};
  }
  for (const Row& r : kMeasured) {
    if (r.key == key) return std::pair{r.half_width, r.half_height};
  }
  return std::nullopt;
}

std::optional<std::string> StampGlyph::key() const {
  struct Visit {
    std::optional<std::string> operator()(const ZorvGlyph& g) const { return "zorv:" + g.label; }
    std::optional<std::string> operator()(const LhGlyph& g) const { return "lh:" + g.label; }
    std::optional<std::string> operator()(const StringGlyph& g) const {
      if (g.label == "X") return std::string("string:X");
      return std::nullopt;
    }
    std::optional<std::string> operator()(const AccidentalGlyph& g) const { return "accidental:" + g.name; }
    std::optional<std::string> operator()(const NotationGlyph& g) const {
      return "notation:" + std::string(base::enum_names<notation_stamp::NotationSymbol>()[std::size_t(g.symbol)]);
    }
  };
  return std::visit(Visit{}, glyph);
}

std::pair<float, float> StampGlyph::half_ratio() const {
  const auto k = key();
  if (!k) return {0.74f, 0.74f};
  return glyph_ratio(*k).value_or(std::pair{0.5f, 0.5f});
}

bool StampGlyph::hit(float cx, float cy, float size, float px, float py) const {
  const auto [rw, rh] = half_ratio();
  return std::abs(px - cx) <= size * rw && std::abs(py - cy) <= size * rh;
}

}  // namespace shared::stamp_ink
