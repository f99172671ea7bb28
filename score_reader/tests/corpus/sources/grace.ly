\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    c4 \grace d8 e4 f g | \acciaccatura a8 g2 e | \grace { f16 e } d4 c d e | c1 \bar "|."
  }
  \layout {} \midi {}
}
