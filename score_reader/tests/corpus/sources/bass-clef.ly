\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c {
    \clef bass \time 4/4
    c4 e g c | b g d g, | a c e a | g f e d | c2 g | c1 \bar "|."
  }
  \layout {} \midi {}
}
