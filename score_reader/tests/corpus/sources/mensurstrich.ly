\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Bar lines drawn only between the staves.
\score {
  \new StaffGroup \with { \consists "Span_bar_engraver" } <<
    \new Staff \with { \override BarLine.transparent = ##t } \relative c'' { \time 4/4 c2 d e f g1 a2 b c1 \bar "|." }
    \new Staff \with { \override BarLine.transparent = ##t } \relative c' { \clef bass \time 4/4 c,1 d2 e f g a1 c,1 }
  >>
  \layout { }
  \midi { }
}
