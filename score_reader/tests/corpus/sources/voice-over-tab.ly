\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
voice = \relative c'' { \clef treble \time 4/4 e4 d c d | e4 e e2 | d4 d d2 | e4 g g2 \bar "|." }
guitar = \relative c { \time 4/4 <c e g c>1 | <c e g c>2 <c e g>2 | <g b d g>1 | <c e g c>1 \bar "|." }
\score {
  <<
    \new Staff \with { instrumentName = "Voice" } \voice
    \new TabStaff \with { instrumentName = "Guitar" } \guitar
  >>
  \layout {} \midi {}
}
