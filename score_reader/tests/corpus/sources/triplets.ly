\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 2/4
    \tuplet 3/2 { c8 d e } f4 | \tuplet 3/2 { g8 a b } c4 | \tuplet 3/2 { c4 b a } | g2 |
    \tuplet 3/2 { f8 e d } \tuplet 3/2 { c8 d e } | c2 \bar "|."
  }
  \layout {} \midi {}
}
