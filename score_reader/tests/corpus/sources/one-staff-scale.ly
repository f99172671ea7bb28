\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    c4 d e f | g a b c | c b a g | f e d c | e2 g | c,1 \bar "|."
  }
  \layout {} \midi {}
}
