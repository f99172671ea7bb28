\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \key a \major \time 4/4
    a4 b cis d | e fis gis a | a gis fis e | d cis b a | cis e a e | d fis b fis | e gis b e | a,1 |
    a8 b cis d e fis gis a | gis fis e d cis b a gis | a1 \bar "|."
  }
  \layout {} \midi {}
}
