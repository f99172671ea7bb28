\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% A run of cue notes rising from the lower staff of a piano into the upper one, over held chords.
\score {
  \new PianoStaff <<
    \new Staff = "up" {
      \clef treble \time 4/4
      c''2 e''4 g'' |
      << { \voiceOne <c'' e'' g''>1\fermata }
         \new Voice { \voiceTwo s2 } >> \oneVoice |
      <c' e' g'>2 d''4 e'' | c''1 \bar "|."
    }
    \new Staff = "down" {
      \clef bass \time 4/4
      c1 |
      << { \voiceTwo \teeny c32[ d e f g a b c' \change Staff = "up" d' e' f' g' a' b' c'' d''] \change Staff = "down" \normalsize s2 }
         \new Voice { \voiceOne <c, g,>1\fermata } >> \oneVoice |
      <c g>2 g4 g | c1
    }
  >>
  \layout {}
}
