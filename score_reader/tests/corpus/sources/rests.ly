\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    c4 r d r | r2 e | f8 r g r a4 r | r4 b r c | c2 r | r1 | c,1 \bar "|."
  }
  \layout {} \midi {}
}
