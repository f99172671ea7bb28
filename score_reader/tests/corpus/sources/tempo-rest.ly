\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Metronome marks, their note printed in the music font, over multi-bar rests and over notes
% high above the staff on their ledger lines.
\score {
  \new Staff \relative c'' {
    \clef treble \time 4/4 \compressEmptyMeasures
    \tempo "Allegro" 4 = 132
    R1*4 | c4 d e f | g2 e | R1*3 |
    \tempo "Adagio" 2 = 60
    R1*2 | e4 d c b | c1 |
    \tempo "Vivace" 8 = 160
    a'8 b c d e d c b | a2 c, |
    \tempo 4. = 72
    R1*12 | c'4 b a g | c1 \bar "|."
  }
  \layout {} \midi {}
}
