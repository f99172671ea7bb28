\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c'' {
    \clef treble \time 4/4
    \tuplet 3/2 { c4 \tuplet 3/2 { b8 a g } f4 } e2 |
    d2 \tuplet 3/2 { e4 f \tuplet 3/2 { g8 a b } } |
    c1 \bar "|."
  }
  \layout {} \midi {}
}
