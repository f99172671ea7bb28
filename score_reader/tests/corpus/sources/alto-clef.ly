\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef alto \time 3/4
    c4 d e | f2 e4 | d c b | c2. | g4 a b | c2. \bar "|."
  }
  \layout {} \midi {}
}
