\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    c4 d e f | g a b c~ | \break c b a g~ | g f e d | \break c e g c~ | c1 \bar "|."
  }
  \layout {} \midi {}
}
