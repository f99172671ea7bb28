\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c {
    \clef bass \time 4/4 \key d \major
    d2.. e8 | fis4 g8.. a32 b2 | a2.. fis8 | d1 \bar "|."
  }
  \layout {} \midi {}
}
