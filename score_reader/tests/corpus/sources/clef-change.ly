\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    c4 d e f | g1 | \clef bass c,,4 b a g | f1 | \clef treble c''2 e | c1 \bar "|."
  }
  \layout {} \midi {}
}
