\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    c8 d e f g4 g | a8. g16 f4 e2 | d16 e f g a8 b c2 | b4. a8 g2 | c,1 \bar "|."
  }
  \layout {} \midi {}
}
