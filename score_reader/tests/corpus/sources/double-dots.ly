\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c'' {
    \clef treble \time 4/4
    g32 a g4.. f8.. e32 d4 | c4.. d16 e2 | f8.. g32 a4 g4.. e16 | c1 \bar "|."
  }
  \layout {} \midi {}
}
