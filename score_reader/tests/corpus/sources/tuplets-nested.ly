\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% A triplet of quarters holding a beamed triplet of eighths: the outer number stands on a bracket
% that runs on past the beam of three stems, the group in the middle of the bracket and at its
% start.
tune = {
  \time 4/4
  \tuplet 3/2 { d'''4 \tuplet 3/2 { c'''8 b'' a'' } g''4 } f''2 |
  \tuplet 3/2 { \tuplet 3/2 { a''8 b'' c''' } d'''4 e'''4 } c'''2 |
  a''1 \bar "|."
}
\score { \new Staff \tune \layout { } }
\score { \new Staff \tune \midi { } }
