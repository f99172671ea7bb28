\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  <<
    \new Staff \relative c'' { \clef treble \time 2/4 c4 d | e f | g2 | c,2 \bar "|." }
    \new Staff \relative c' { \clef treble \time 2/4 e4 f | g a | b2 | e,2 \bar "|." }
    \new Staff \relative c { \clef bass \time 2/4 c4 b | a g | g2 | c2 \bar "|." }
  >>
  \layout {} \midi {}
}
