\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    c4( d e f) | g2( e) | f8( e d c) d4( g) | e( c) g'( c) | c,1 \bar "|."
  }
  \layout {} \midi {}
}
