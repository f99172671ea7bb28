\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 12/8
    c8 e g c g e d f a d a f | e4. g c, e | c2. r2. \bar "|."
  }
  \layout {} \midi {}
}
