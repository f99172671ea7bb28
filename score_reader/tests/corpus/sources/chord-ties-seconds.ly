\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Chords tied inside the bar whose heads a second pushes aside: each tie ends at its own head.
\score {
  \new Staff \relative c'' {
    \key es \major
    <c d f>2~ <c d f>4 <bes c es> | <d es g>2~ <d es g>4 r4 |
    <bes c>2~ <bes c>2 | <es f>1 \bar "|."
  }
  \layout {} \midi {}
}
