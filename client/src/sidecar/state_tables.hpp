#pragma once
// The records of the state's tables, in three groups, for the codec files of this module, the
// tools' view frame and the tests that encode records: each group's binary readers, binary writers
// and JSON readers are instantiated in a file of their own, and the files that read or write the
// whole state, or one record of the collaborative document, call those instead of instantiating
// them again. Include after the codec's templates.
#include "client/src/sidecar/sidecar_state.hpp"

// The records of the client's own marks, in two parts whose JSON readers are made in two files
// (sidecar_json_model.cpp, sidecar_json_stamps.cpp).
#define CLIENT_SIDECAR_MODEL_MARK_TABLES(X) \
  X(client::model::StrokeData)              \
  X(client::model::TextData)                \
  X(client::model::BarreData)               \
  X(client::model::CommentData)             \
  X(client::model::AudioData)               \
  X(client::model::LigadoData)              \
  X(client::model::VoiceHighlightData)
#define CLIENT_SIDECAR_MODEL_STAMP_TABLES(X) \
  X(client::model::ZorvStampData)            \
  X(client::model::LhStampData)              \
  X(client::model::StringStampData)          \
  X(client::model::AccidentalStampData)      \
  X(client::model::FretboardDiagramData)
#define CLIENT_SIDECAR_MODEL_TABLES(X) \
  CLIENT_SIDECAR_MODEL_MARK_TABLES(X)  \
  CLIENT_SIDECAR_MODEL_STAMP_TABLES(X)

// The shared records of the instrument tools, in two parts whose JSON readers are made in files
// of their own (sidecar_json_instruments.cpp, sidecar_json_piano.cpp).
#define CLIENT_SIDECAR_VIOLIN_TABLES(X)                \
  X(shared::violin_stamp::ViolinStampData)             \
  X(shared::violin_guide::ViolinGuideData)             \
  X(shared::violin_fingerboard::ViolinFingerboardData) \
  X(shared::violin_harmonic::ViolinHarmonicData)
#define CLIENT_SIDECAR_PIANO_TABLES(X)     \
  X(shared::piano_stamp::PianoStampData)   \
  X(shared::piano_guide::PianoGuideData)   \
  X(shared::piano_keyboard::PianoMarkData) \
  X(shared::piano_keyboard::PianoKeyboardData)
#define CLIENT_SIDECAR_INSTRUMENT_TABLES(X) \
  CLIENT_SIDECAR_VIOLIN_TABLES(X)           \
  CLIENT_SIDECAR_PIANO_TABLES(X)

// The shared records of the notation tools, in three parts: their JSON readers cost the most
// to compile, so each part's are made in a file of its own (sidecar_json_notation.cpp,
// sidecar_json_patches.cpp, sidecar_json_symbols.cpp).
#define CLIENT_SIDECAR_NOTATION_RULER_TABLES(X) \
  X(shared::notation_stamp::NotationStampData)  \
  X(shared::metric_ruler::MetricRulerData)      \
  X(shared::metric_ruler::CustomRhythm)         \
  X(shared::metric_ruler::BeamOverrides)
#define CLIENT_SIDECAR_NOTATION_PATCH_TABLES(X) \
  X(shared::masking_tape::MaskingTapeData)      \
  X(shared::hairpin_guide::HairpinGuideData)    \
  X(shared::score_patch::ScorePatch)
#define CLIENT_SIDECAR_NOTATION_SYMBOL_TABLES(X) \
  X(shared::chord_symbol::ChordStampData)        \
  X(shared::staff_bar::StaffBarData)
#define CLIENT_SIDECAR_NOTATION_TABLES(X) \
  CLIENT_SIDECAR_NOTATION_RULER_TABLES(X) \
  CLIENT_SIDECAR_NOTATION_PATCH_TABLES(X) \
  CLIENT_SIDECAR_NOTATION_SYMBOL_TABLES(X)

// The binary reader of one table and of its record, made in this file or declared as made in
// another one.
#define CLIENT_SIDECAR_BINARY_READER(...)                                                                \
  template bool base::codec_detail::get<__VA_ARGS__>(base::codec_detail::Reader&, __VA_ARGS__&);         \
  template bool base::codec_detail::get<client::sidecar::ById<__VA_ARGS__>>(base::codec_detail::Reader&, \
                                                                            client::sidecar::ById<__VA_ARGS__>&);
#define CLIENT_SIDECAR_BINARY_READER_ELSEWHERE(...)                                                     \
  extern template bool base::codec_detail::get<__VA_ARGS__>(base::codec_detail::Reader&, __VA_ARGS__&); \
  extern template bool base::codec_detail::get<client::sidecar::ById<__VA_ARGS__>>(                     \
      base::codec_detail::Reader&, client::sidecar::ById<__VA_ARGS__>&);

// The binary writer of one table and of its record, into each of the codec's three sinks (measuring,
// memory, stream).
#define CLIENT_SIDECAR_BINARY_WRITER_IN(prefix, S, ...)                                                    \
  prefix template void base::codec_detail::put<base::codec_detail::S, __VA_ARGS__>(base::codec_detail::S&, \
                                                                                   const __VA_ARGS__&);    \
  prefix template void base::codec_detail::put<base::codec_detail::S, client::sidecar::ById<__VA_ARGS__>>( \
      base::codec_detail::S&, const client::sidecar::ById<__VA_ARGS__>&);
#define CLIENT_SIDECAR_BINARY_WRITER(...)                    \
  CLIENT_SIDECAR_BINARY_WRITER_IN(, SizeSink, __VA_ARGS__)   \
  CLIENT_SIDECAR_BINARY_WRITER_IN(, MemorySink, __VA_ARGS__) \
  CLIENT_SIDECAR_BINARY_WRITER_IN(, StreamSink, __VA_ARGS__)
#define CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE(...)                \
  CLIENT_SIDECAR_BINARY_WRITER_IN(extern, SizeSink, __VA_ARGS__)   \
  CLIENT_SIDECAR_BINARY_WRITER_IN(extern, MemorySink, __VA_ARGS__) \
  CLIENT_SIDECAR_BINARY_WRITER_IN(extern, StreamSink, __VA_ARGS__)

// The JSON reader of one table and of its record (the state is read from JSON, never written to it).
#define CLIENT_SIDECAR_JSON_TABLE(...)                                                                   \
  template bool base::json::detail::get<__VA_ARGS__>(base::json::detail::Cursor&, __VA_ARGS__&);         \
  template bool base::json::detail::get<client::sidecar::ById<__VA_ARGS__>>(base::json::detail::Cursor&, \
                                                                            client::sidecar::ById<__VA_ARGS__>&);
#define CLIENT_SIDECAR_JSON_TABLE_ELSEWHERE(...)                                                        \
  extern template bool base::json::detail::get<__VA_ARGS__>(base::json::detail::Cursor&, __VA_ARGS__&); \
  extern template bool base::json::detail::get<client::sidecar::ById<__VA_ARGS__>>(                     \
      base::json::detail::Cursor&, client::sidecar::ById<__VA_ARGS__>&);

// Every table's binary reader and writer, declared as made in the module's codec files.
#define CLIENT_SIDECAR_BINARY_CODECS_ELSEWHERE()                           \
  CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)      \
  CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE) \
  CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_BINARY_READER_ELSEWHERE)   \
  CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE)      \
  CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE) \
  CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_BINARY_WRITER_ELSEWHERE)

// Every table's JSON reader and its record's, declared as made in the module's codec files.
#define CLIENT_SIDECAR_JSON_READERS_ELSEWHERE()                         \
  CLIENT_SIDECAR_MODEL_TABLES(CLIENT_SIDECAR_JSON_TABLE_ELSEWHERE)      \
  CLIENT_SIDECAR_INSTRUMENT_TABLES(CLIENT_SIDECAR_JSON_TABLE_ELSEWHERE) \
  CLIENT_SIDECAR_NOTATION_TABLES(CLIENT_SIDECAR_JSON_TABLE_ELSEWHERE)
