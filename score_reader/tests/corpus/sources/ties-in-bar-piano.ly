\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new PianoStaff <<
    \new Staff \relative c'' { \clef treble \time 4/4 e8~ e2 d8 c4 | d8~ d2 e8 f4 | g4 e8~ e2 d8 | c1 \bar "|." }
    \new Staff \relative c { \clef bass c8~ c2 g8 e4 | g8~ g2 c8 b4 | c4 g8~ g2 f8 | c1 \bar "|." }
  >>
  \layout {} \midi {}
}
