\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c'' {
    \clef treble \time 3/4
    \grace { a16 b } c4 d e | \acciaccatura g8 f2 e4 |
    \grace { f16 e d } c4 b a | \appoggiatura a8 g2. |
    c4 \grace { d16 } c4 b | c2. \bar "|."
  }
  \layout {} \midi {}
}
