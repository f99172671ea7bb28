\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    e4 d c \clef bass g | e2 c4 \clef treble c'' | d4 e f g |
    a2 \clef bass a,,2 | g4 f e \clef treble e'' | c1 \bar "|."
  }
  \layout {} \midi {}
}
