\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c {
    \clef "treble_8" \time 4/4
    e4 g b e | d b g b | c a e a | b1 | e,1 \bar "|."
  }
  \layout {} \midi {}
}
