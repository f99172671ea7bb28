// The text form of history.json: written and read by the shared JSON reader and writer, with
// the settings' own rules (two required keys, older theme names, six lenient keys, a nesting of
// up to 128 levels; a map key given twice keeps its later value; a variant that carries no value
// only as its name), the default a missing key takes its value from, and the keys read leniently
// or by rules of their own.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/json_codec.hpp"
#include "client/src/history/history_config.hpp"
#include "shared/src/instrument_profile/profile.hpp"

namespace client::history {

namespace {

using base::json::Cursor;
using base::json::Tok;

// A string naming a variant, or a one-key object whose key names one and whose value is null;
// anything else gives the fallback. (Elsewhere in the file the object form is refused.)
template <class E>
void lenient_unit_enum(Cursor& c, E& out, E fallback) {
  if (c.kind() != Tok::begin_object) {
    base::json::read_or(c, out, fallback);
    return;
  }
  const std::size_t at = c.position();
  c.next();
  if (c.kind() == Tok::key) {
    constexpr auto names = base::enum_names<E>();
    const auto named = std::find(names.begin(), names.end(), c.text());
    c.next();
    if (named != names.end() && c.kind() == Tok::null_) {
      c.next();
      if (c.kind() == Tok::end_object) {
        c.next();
        out = static_cast<E>(named - names.begin());
        return;
      }
    }
  }
  c.rewind(at);
  c.skip_value();
  out = fallback;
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
    std::string name;
    if (base::json::read_or(c, name, name))
      if (auto i = shared::instrument_profile::from_name(name)) out.insert(*i);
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

namespace acoustic_turn::prefs {

// The settings of page turning by listening, read as one whole value: a value that does not
// convert anywhere gives the defaults, one that does has its count-in tempo clamped to 30..240;
// either way the listener's settings are then sanitised.
void lenient(Cursor& c, model::AcousticTurnPrefs& out) {
  if (base::json::read_or(c, out, model::AcousticTurnPrefs{})) {
    if (out.count_in_bpm < 30) out.count_in_bpm = 30;
    if (out.count_in_bpm > 240) out.count_in_bpm = 240;
  }
  out.config = out.config.sanitized();
}

}  // namespace acoustic_turn::prefs

namespace pedal {

// The pedal's settings, read as one whole value: a value that does not convert anywhere gives the
// desktop's defaults; one that does is normalised.
void lenient(Cursor& c, shared::pedal::PedalConfig& out) {
  if (base::json::read_or(c, out, shared::pedal::PedalConfig::desktop_default())) out = out.normalized();
}

}  // namespace pedal

bool HistoryConfig::tessaline_json_field(Cursor& c, HistoryConfig& out, std::string_view key) {
  if (key == "theme") {
    if (c.kind() != Tok::string) return c.invalid_type("a theme name");
    auto t = theme::parse_app_theme(c.text());
    if (!t) return c.fail(t.error());
    out.theme = *t;
    c.next();
  } else if (key == "markup_arrival_flash_style") {
    lenient_unit_enum(c, out.markup_arrival_flash_style, model::MarkupArrivalFlashStyle::vibrant);
  } else if (key == "export_format") {
    lenient_unit_enum(c, out.export_format, score_reader::musicxml::ExportFormat::Mxl);
  } else if (key == "hands_free") {
    base::json::read_or(c, out.hands_free, model::HandsFreePrefs{});
  } else if (key == "instrument_profile") {
    lenient_profile(c, out.instrument_profile);
  } else if (key == "pedal") {
    pedal::lenient(c, out.pedal);
  } else if (key == "acoustic_turn") {
    acoustic_turn::prefs::lenient(c, out.acoustic_turn);
  } else {
    return c.fail("no reader for the key \"" + std::string(key) + "\"");
  }
  return true;
}

bool HistoryItem::tessaline_json_read(Cursor& c, HistoryItem& out) {
  if (c.kind() != Tok::begin_object) return c.invalid_type("struct HistoryItem");
  return base::json::detail::get_record(c, out, "struct HistoryItem");
}

bool HistoryItem::tessaline_json_field(Cursor& c, HistoryItem& out, std::string_view) {
  if (c.kind() != Tok::string) return c.invalid_type("a string");
  return base::json::get(c, out.item_type);
}

namespace {

// A rejection names where in the text it was found; an enumeration is its variant's name alone;
// a number too large for a double is well-formed, so it is skipped, read leniently or read as an
// infinity like any number too large for its float (the writer later saves the default there).
constexpr base::json::ReadOptions kHistoryReading{.max_depth = 128,
                                                  .locate_errors = true,
                                                  .variant_names_only = true,
                                                  .numbers_beyond_range_infinite = true};

}  // namespace

base::Result<HistoryConfig> read_history_json(std::string_view text) {
  // Only white space may stand before the value; the JSON parser would skip a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return base::err("The settings text begins with a byte-order mark at line 1 column 1");
  return base::json::read<HistoryConfig>(text, kHistoryReading);
}

// Whole numbers keep a fractional digit also in the exponent form, and the text grows from a
// buffer of 128 bytes.
std::string write_history_json(const HistoryConfig& config) {
  return base::json::write_pretty(config, {.whole_with_fraction = true, .initial_capacity = 128});
}

static_assert(base::field_count<HistoryConfig>() == 126);

}  // namespace client::history

template base::Result<client::history::HistoryConfig> base::json::read<client::history::HistoryConfig>(
    std::string_view, const base::json::ReadOptions&);
template std::string base::json::write<client::history::HistoryConfig>(const client::history::HistoryConfig&);
template std::string base::json::write_pretty<client::history::HistoryConfig>(const client::history::HistoryConfig&);
template std::string base::json::write_pretty<client::history::HistoryConfig>(const client::history::HistoryConfig&,
                                                                              const base::json::WriteOptions&);
