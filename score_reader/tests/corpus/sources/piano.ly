\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new PianoStaff <<
    \new Staff \relative c'' { \clef treble \key f \major \time 3/4 a4 bes c | d2 c4 | bes a g | f2. | a4 g f | e2 f4 | g2. | f2. \bar "|." }
    \new Staff \relative c { \clef bass \key f \major \time 3/4 f2. | bes, | c | f4 a c | d2. | c | c, | f \bar "|." }
  >>
  \layout {} \midi {}
}
