\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    <c e g>2 <d f a> | <e g c>4 <f a c> <g b d>2 | <c, e g c>1 | <b d g>4 <c e g> <d f b>2 | <c e g c>1 \bar "|."
  }
  \layout {} \midi {}
}
