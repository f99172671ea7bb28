\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Fingering digits over the notes and string numbers in rings.
\score {
  \new Staff \relative c'' { \time 4/4 c4-1 d-2 e-3 f-5 <c-1 e-3 g-5>2 g4\2 a\3 c,1-4 }
  \layout { }
  \midi { }
}
