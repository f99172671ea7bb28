\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% A named staff with no time signature after an unnamed one in 3/4: its 4/4 is read from its bars.
\score { \new Staff \relative c'' { \time 3/4 c4 d e f2. g4 a b c2. \bar "|." } \layout { } }
\score {
  \new Staff \with { instrumentName = "Fl." \omit TimeSignature } \relative c'' { \time 4/4 c1 d2 e f4 g a b c1 \bar "|." }
  \layout { indent = 10\mm }
}
