\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Triplets whose number is printed on the first group only, as engravers often leave it.
\score {
  \new Staff \relative c' {
    \clef treble \time 2/4
    \tuplet 3/2 { c8 d e } \omit TupletNumber \omit TupletBracket \tuplet 3/2 { f8 g a } |
    \tuplet 3/2 { b8 a g } \tuplet 3/2 { f8 e d } | c4 \tuplet 3/2 { e8 f g } | c,2 \bar "|."
  }
  \layout {} \midi {}
}
