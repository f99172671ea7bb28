\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 1/4
\score {
  \new Staff \relative c' {
    \clef treble \key g \major \time 3/4
    \partial 4 d4 | g2 a4 | b2 g4 | a4. g8 fis4 | g2 d4 | e fis g | a2. | g2 \bar "|."
  }
  \layout {} \midi {}
}
