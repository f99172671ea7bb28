\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef tenor \time 4/4
    a4 b c d | e d c b | a2 g | f e | a1 \bar "|."
  }
  \layout {} \midi {}
}
