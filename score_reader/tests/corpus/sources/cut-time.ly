\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 2/2
    c2 e | g c | b4 a g f | e1 | \time 4/4 d4 e f g | c,1 \bar "|."
  }
  \layout {} \midi {}
}
