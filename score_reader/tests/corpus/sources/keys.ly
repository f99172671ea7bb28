\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    \key d \major d4 fis a d | cis b a2 | \key bes \major bes4 d f bes | a g f2 |
    \key e \major e,4 gis b e | dis cis b2 | \key c \major c1 \bar "|."
  }
  \layout {} \midi {}
}
