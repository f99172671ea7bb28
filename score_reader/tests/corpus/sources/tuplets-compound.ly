\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c'' {
    \clef treble \time 6/8
    \tuplet 2/3 { c8 d } e4. | \tuplet 4/3 { f8 e d c } g4. |
    g'4. \tuplet 2/3 { f8 e } | \tuplet 4/3 { d8 c b a } g4. |
    \tuplet 4/6 { a16 b c d } e4. | \tuplet 4/6 { d16 c b a } \tuplet 2/3 { g8 f } |
    c4. ~ c4. \bar "|."
  }
  \layout {} \midi {}
}
