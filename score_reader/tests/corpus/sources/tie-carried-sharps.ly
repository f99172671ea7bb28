\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new PianoStaff <<
    \new Staff \relative c'' { \clef treble \time 3/4 \key g \major g4 a gis~ | gis b a | d, e fis~ | fis2 g4 \bar "|." }
    \new Staff \relative c { \clef bass \key g \major g2 bes4~ | bes2 c4 | d2 ees4~ | ees2 g,4 \bar "|." }
  >>
  \layout {} \midi {}
}
