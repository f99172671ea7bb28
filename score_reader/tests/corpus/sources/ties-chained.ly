\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Notes tied on over several bar lines keep the accidental of their first bar, across changes of
% meter too.
\score {
  \new Staff \relative c' {
    \clef treble \key f \major \time 3/4
    d4 e fis~ | fis2.~ | \time 2/4 fis2~ | \time 3/4 fis2 g4 |
    <cis e>2.~ | <cis e>~ | <cis e>2 d4 | bes'2.~ | bes~ | \time 2/4 bes2~ | \time 3/4 bes2. \bar "|."
  }
  \layout {} \midi {}
}
