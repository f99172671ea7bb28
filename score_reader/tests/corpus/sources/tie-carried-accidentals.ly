\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c'' {
    \clef treble \time 4/4 \key f \major
    a4 c b2~ | b4 a g f | e4 d ces2~ | ces4 bes a2 | f1 \bar "|."
  }
  \layout {} \midi {}
}
