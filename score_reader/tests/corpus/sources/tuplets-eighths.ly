\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 3/4
    \tuplet 3/2 { c8 d e } \tuplet 3/2 { f8 g a } b4 |
    c4 \tuplet 3/2 { b8 a g } \tuplet 3/2 { f8 e d } |
    \tuplet 3/2 { e8 f g } a2 |
    \tuplet 3/2 { g4 f e } d4 |
    c2. \bar "|."
  }
  \layout {} \midi {}
}
