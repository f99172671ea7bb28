\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  <<
    \new Staff \relative c'' { \clef treble \time 4/4 c4 b a g | f e d c | d2 g | c,1 \bar "|." }
    \new Staff \relative c' { \clef alto \time 4/4 e2 f | a g | f e | e1 \bar "|." }
  >>
  \layout {} \midi {}
}
