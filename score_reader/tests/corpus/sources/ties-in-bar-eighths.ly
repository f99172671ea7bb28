\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 3/4
    e8~ e2 f8 | g4~ g8 a8~ a4 | b8 c~ c2 | c2. \bar "|."
  }
  \layout {} \midi {}
}
