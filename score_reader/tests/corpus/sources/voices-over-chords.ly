\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new PianoStaff <<
    \new Staff { \clef treble \time 4/4
      << \fixed c'' { e4 d8 e f4 e } \\ \fixed c' { <g c'>2 <f b> } >> |
      << \fixed c'' { f8 e d e f4 e } \\ \fixed c' { <a c'>2 <g b>2 } >> |
      << \fixed c'' { e4 g8 f e4 d } \\ \fixed c' { <g c'>2 <g b> } >> | \fixed c' { <e g c'>1 } \bar "|." }
    \new Staff \relative c { \clef bass c2 g | f g | c g | c1 \bar "|." }
  >>
  \layout {} \midi {}
}
