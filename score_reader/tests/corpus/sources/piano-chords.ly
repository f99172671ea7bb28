\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 1/4
\score {
  \new PianoStaff <<
    \new Staff \relative c'' { \clef treble \time 4/4 \partial 4 g4 | <c e>2 <b d> | <a c>4 <g b> <f a>2 | <e g c>1 \bar "|." }
    \new Staff \relative c { \clef bass \time 4/4 \partial 4 r4 | c2 g | a4 e f2 | c1 \bar "|." }
  >>
  \layout {} \midi {}
}
