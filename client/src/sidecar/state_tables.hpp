#pragma once
// The records of the state's tables, in three groups, for the codec files of this module, the
// tools' view frame and the tests that encode records. Every table's binary reader is defined in
// sidecar_read.cpp, its binary writers in sidecar_write.cpp and its JSON reader in
// sidecar_json.cpp; the other files that read or write records declare them with the _ELSEWHERE
// forms. Include after the codec's templates.
#include "client/src/sidecar/record_codecs.hpp"
#include "client/src/sidecar/sidecar_state.hpp"

// The records of the client's own marks: the strokes, texts, barres, comments, audio notes, slurs
// and voice highlights, then the stamps and fretboard diagrams.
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

// The shared records of the instrument tools: the bowed strings', then the keyboard's.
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

// The shared records of the notation tools: stamps and metric rulers, patches (masking tape,
// hairpin guides, score patches), symbols (chord symbols, staff bars).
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
