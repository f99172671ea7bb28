\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    << { e4 f g a } \\ { c,2 d } >> | << { g'2 f4 e } \\ { e2 d4 c } >> |
    << { d'1 } \\ { g,4 a b g } >> | << { c1 } \\ { e,1 } >> \bar "|."
  }
  \layout {} \midi {}
}
