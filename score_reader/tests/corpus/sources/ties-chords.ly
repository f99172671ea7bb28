\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    <c e g>2 ~ <c e g>4 <d f a>4 ~ | <d f a>2 g4 ~ g8. a16 |
    \tuplet 3/2 { b8 c d ~ } d4 e2 ~ | e4 <e g>2. ~ | <e g>1 \bar "|."
  }
  \layout {} \midi {}
}
