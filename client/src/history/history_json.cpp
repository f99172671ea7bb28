// The text form of history.json: written and read by the shared JSON reader and writer, with
// the settings' own rules (two required keys, older theme names, six lenient keys, a nesting of
// up to 128 levels, and a map key given twice rejects the file). Every template of the reader and
// writer is instantiated in this file only.
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/src/json_codec.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"
#include "client/src/history/history_config.hpp"

namespace client::history {

namespace {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class V, class C, class A>
struct is_map<std::map<std::string, V, C, A>> : std::true_type {};
template <class T>
struct is_array : std::false_type {};
template <class T, std::size_t N>
struct is_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};

// ---------------------------------------------------------------------------------------------
// Replacing non-finite floats

template <class T>
void make_finite(T& v, const T& fallback);

template <class T>
void make_finite_default(T& v) {
  make_finite(v, T{});
}

template <class T>
void make_finite(T& v, const T& fallback) {
  if constexpr (std::is_same_v<T, float>) {
    if (!std::isfinite(v)) v = std::isfinite(fallback) ? fallback : 0.0f;
  } else if constexpr (is_optional<T>::value) {
    using E = typename T::value_type;
    if constexpr (std::is_same_v<E, float>) {
      if (v && !std::isfinite(*v)) v.reset();
    } else {
      if (v) {
        if (fallback)
          make_finite(*v, *fallback);
        else
          make_finite_default(*v);
      }
    }
  } else if constexpr (is_vector<T>::value) {
    for (auto& e : v) make_finite_default(e);
  } else if constexpr (is_array<T>::value) {
    for (std::size_t i = 0; i < v.size(); ++i) make_finite(v[i], fallback[i]);
  } else if constexpr (is_map<T>::value) {
    for (auto& [k, e] : v) make_finite_default(e);
  } else if constexpr (is_variant<T>::value) {
    std::visit([](auto& alt) { make_finite_default(alt); }, v);
  } else if constexpr (base::Record<T>) {
    std::vector<const void*> defaults;
    base::for_each_field(fallback, [&](std::string_view, const auto& m) { defaults.push_back(&m); });
    std::size_t i = 0;
    base::for_each_field(v, [&](std::string_view, auto& m) {
      using M = std::remove_cvref_t<decltype(m)>;
      make_finite(m, *static_cast<const M*>(defaults[i++]));
    });
  }
  // Sets hold strings or enums; pairs and scalars of other kinds have no floats.
}

// ---------------------------------------------------------------------------------------------
// Reader: the settings' own rules

using base::json::Cursor;
using base::json::Tok;

constexpr base::json::ReadOptions kHistoryReading{.max_depth = 128, .repeated_map_key_fails = true};

// A string naming a variant, or a one-key object whose key names one and whose value is null;
// anything else gives the fallback.
template <class E>
void lenient_unit_enum(Cursor& c, E& out, E fallback) {
  base::json::read_or(c, out, fallback);
}

// An array of strings gives the instruments among them (others are dropped); any other value,
// an array holding a non-string included, gives the empty profile.
void lenient_profile(Cursor& c, shared::instrument_profile::InstrumentProfile& out) {
  out.clear();
  if (c.kind() != Tok::begin_array) {
    c.skip_value();
    return;
  }
  const std::size_t at = c.position();
  c.next();
  bool all_strings = true;
  while (c.kind() != Tok::end_array) {
    if (c.kind() != Tok::string) all_strings = false;
    c.skip_value();
  }
  c.next();
  if (!all_strings) return;
  const std::size_t after = c.position();
  c.rewind(at + 1);
  while (c.kind() != Tok::end_array) {
    shared::instrument_profile::Instrument i{};
    if (base::json::read_or(c, i, i)) out.insert(i);
  }
  c.rewind(after);
}

}  // namespace

HistoryConfig HistoryConfig::tessaline_default() {
  HistoryConfig c;
  c.hosted_migrated = false;
  c.tip_ledger_migrated = false;
  c.instrument_onboarding_seen = true;
  return c;
}

bool HistoryConfig::tessaline_json_field(Cursor& c, HistoryConfig& out, std::string_view key) {
  if (key == "theme") {
    if (c.kind() != Tok::string) return c.invalid_type("a theme name");
    auto t = theme::parse_app_theme(c.text());
    if (!t) return c.fail(t.error());
    out.theme = *t;
    c.next();
  } else if (key == "markup_arrival_flash_style") {
    lenient_unit_enum(c, out.markup_arrival_flash_style, sync::MarkupArrivalFlashStyle::vibrant);
  } else if (key == "export_format") {
    lenient_unit_enum(c, out.export_format, score_reader::musicxml::ExportFormat::Mxl);
  } else if (key == "hands_free") {
    base::json::read_or(c, out.hands_free, hands_free::HandsFreePrefs{});
  } else if (key == "instrument_profile") {
    lenient_profile(c, out.instrument_profile);
  } else if (key == "pedal") {
    const auto fallback = shared::pedal::PedalConfig::desktop_default();
    if (base::json::read_or(c, out.pedal, fallback)) out.pedal = out.pedal.normalized();
  } else if (key == "acoustic_turn") {
    acoustic_turn::AcousticTurnPrefs& p = out.acoustic_turn;
    if (base::json::read_or(c, p, acoustic_turn::AcousticTurnPrefs{})) {
      if (p.count_in_bpm < 30) p.count_in_bpm = 30;
      if (p.count_in_bpm > 240) p.count_in_bpm = 240;
    }
    p.config = p.config.sanitized();
  } else {
    return c.fail("no reader for the key \"" + std::string(key) + "\"");
  }
  return true;
}

std::vector<std::string> default_magic_pen_tool_ids() { return {"eraser", "text", "comment", "audio", "mover"}; }

std::string write_history_json(const HistoryConfig& config) { return base::json::write_pretty(config); }

HistoryConfig finite_copy(const HistoryConfig& config) {
  HistoryConfig out = config;
  make_finite(out, HistoryConfig{});
  return out;
}

base::Result<HistoryConfig> read_history_json(std::string_view text) {
  // Only white space may stand before the value; the JSON parser would skip a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return base::err("The settings text begins with a byte-order mark.");
  return base::json::read<HistoryConfig>(text, kHistoryReading);
}

static_assert(base::field_count<HistoryConfig>() == 126);

}  // namespace client::history

TESSALINE_JSON_CODEC(client::history::HistoryConfig)
