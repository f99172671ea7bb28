\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% A bar played again, written as LilyPond's percent repeat.
\score {
  \new Staff \relative c'' { \time 4/4 c4 d e f \repeat percent 2 { g4 a g e } c1 }
  \layout { }
  \midi { }
}
