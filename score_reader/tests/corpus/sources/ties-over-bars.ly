\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    c2 e~ | e4 d c2~ | c4 g' a b | c1~ | c2 g | c,1 \bar "|."
  }
  \layout {} \midi {}
}
