\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble
    \time 4/4 c4 d e f | \time 3/4 g a b | \time 2/4 c b | \time 6/8 a8 g f e d c |
    \time 3/8 d8 e f | \time 2/2 g2 e | \time 4/4 c1 \bar "|."
  }
  \layout {} \midi {}
}
