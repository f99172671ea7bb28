\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    c4~ c8 d e4 f | g2~ g8 a g4 | e2 c | d4~ d8 e c2 | c1 \bar "|."
  }
  \layout {} \midi {}
}
