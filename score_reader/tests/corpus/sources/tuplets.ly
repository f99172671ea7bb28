\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    \tuplet 3/2 { c8 e g } c4 \tuplet 5/4 { c16 b a g f } e4 | \tuplet 6/4 { d16 e f g a b } c2. |
    \tuplet 3/2 { c4 g e } c2 | c1 \bar "|."
  }
  \layout {} \midi {}
}
