\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 3/4
    e2. | d4. e8 f4 | g2 e4 | c'8. b16 a4 g | f2. | e4 d2 | c2. \bar "|."
  }
  \layout {} \midi {}
}
