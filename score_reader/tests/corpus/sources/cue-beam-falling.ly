\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% A cue line over a rest, beamed as it falls: the beam shortens the stems of the later notes.
\score {
  \new Staff {
    \clef treble \time 4/4
    c''4 a' f' c'' | r2 << { \voiceOne r2 } \new CueVoice { \voiceTwo a'8 g' f' e' } >> \oneVoice |
    d''2 c''4 r | r2 << { \voiceOne r2 } \new CueVoice { \voiceTwo g'8 f' e' d' } >> \oneVoice |
    f'1 \bar "|."
  }
  \layout {}
}
