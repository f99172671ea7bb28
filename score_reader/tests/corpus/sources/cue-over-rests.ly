\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff {
    \clef treble \time 4/4
    g'4 a' b' c'' | << { \voiceOne R1 } \new CueVoice { \voiceTwo g'8 a' b' c'' d''2 } >> \oneVoice |
    d''2 c''4 b' | << { \voiceOne R1 } \new CueVoice { \voiceTwo b'4 a' g'2 } >> \oneVoice | c''1 \bar "|."
  }
  \layout {}
}
