\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c'' {
    \clef treble \time 2/4
    \tuplet 6/4 { r16 g a b c d } \tuplet 6/4 { e16 d c b a g } |
    \tuplet 6/4 { r16 e f g a b } c4 |
    \tuplet 6/4 { r16 c b a g f } \tuplet 6/4 { e16 f g a b c } |
    d4 \tuplet 6/4 { r16 b c d e f } |
    g2 \bar "|."
  }
  \layout {} \midi {}
}
