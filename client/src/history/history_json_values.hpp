#pragma once
// The member types of HistoryConfig whose JSON readers and writers are instantiated in files of
// their own (history_json_styles.cpp, history_json_lists.cpp and history_json_prefs.cpp), so
// that no one file of the settings' codec instantiates them all; history_json.cpp calls them from
// there. X is one of the macros below, or TESSALINE_JSON_VALUE_ELSEWHERE (base/src/json_codec.hpp).
#include "client/src/history/history_config.hpp"

// A member type's JSON reader and writer, and the reader's copy of that member from the default
// settings when the text leaves it out: made in the file that expands the first macro, called
// from history_json.cpp, which expands the second.
#define TESSALINE_HISTORY_JSON_VALUE(...) \
  TESSALINE_JSON_VALUE(__VA_ARGS__)       \
  template void base::json::detail::copy_erased<__VA_ARGS__>(void*, const void*);
#define TESSALINE_HISTORY_JSON_VALUE_ELSEWHERE(...) \
  TESSALINE_JSON_VALUE_ELSEWHERE(__VA_ARGS__)       \
  extern template void base::json::detail::copy_erased<__VA_ARGS__>(void*, const void*);

// The remembered styles of the drawing tools and the metronome.
#define TESSALINE_HISTORY_STYLE_VALUES(X)                     \
  X(shared::metronome::MetronomeConfig)                       \
  X(shared::score_audio::InstrumentChoice)                    \
  X(shared::metric_ruler::MetricRulerConfig)                  \
  X(shared::violin_guide::ViolinGuideStyle)                   \
  X(shared::chord_symbol::Chord)                              \
  X(shared::staff_bar::StaffArmed)                            \
  X(shared::hairpin_guide::HairpinStyle)                      \
  X(shared::piano_guide::PianoGuideStyle)                     \
  X(shared::violin_harmonic::HarmonicStyle)

// The lists and maps (history_json_lists.cpp), and the preferences of the page-turning inputs
// with the comments kept per score (history_json_prefs.cpp).
#define TESSALINE_HISTORY_RECORD_LIST_VALUES(X)                     \
  X(std::vector<client::history::HistoryItem>)                      \
  X(std::vector<client::activity_feed::ConnectedUserRecord>)        \
  X(std::map<std::string, shared::bar_verdict::Verdict>)            \
  X(std::map<std::string, shared::override_sync::OverrideSyncMark>) \
  X(client::history::TipLedger)
#define TESSALINE_HISTORY_PREF_VALUES(X)                            \
  X(std::map<std::string, std::vector<client::model::CommentData>>) \
  X(client::hands_free::HandsFreePrefs)                             \
  X(client::acoustic_turn::AcousticTurnPrefs)                       \
  X(shared::pedal::PedalConfig)
#define TESSALINE_HISTORY_LIST_VALUES(X)  \
  TESSALINE_HISTORY_RECORD_LIST_VALUES(X) \
  TESSALINE_HISTORY_PREF_VALUES(X)
