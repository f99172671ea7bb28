\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 3/8
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    \partial 4. g8 a b | c4 c d d | e2 d | c4 b a g | c1 \bar "|."
  }
  \layout {} \midi {}
}
