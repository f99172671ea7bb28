\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 6/8
    c8 d e f g a | g4. e | d8 e f g4 e8 | c4. r4. | \time 9/8 e8 f g a4. g | c,4. e g | c,2. r4. \bar "|."
  }
  \layout {} \midi {}
}
