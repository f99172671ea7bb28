\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Single-note tremolos: strokes across the stems of half, dotted half and quarter notes, stems up
% and down, beside a whole note's strokes.
\score {
  \new Staff \relative c {
    \clef bass \time 3/4
    e2.:32 | e2:32 r4 | g4:16 a:32 b | d2.:32 |
    \time 4/4 a,2:32 c:16 | f1:32 | e'2:32 d4:32 c | c,1 \bar "|."
  }
  \layout {} \midi {}
}
