\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c'' {
    \clef treble \time 4/4
    << { e2 d2 } \\ { <a d>4 c b2 } >> | << { c2 b4 a } \\ { <f b>2 <e a>4 f } >> |
    << { g2 a2 } \\ { <c, f>4 e <d g>2 } >> | << { c'1 } \\ { <e, b'>1 } >> \bar "|."
  }
  \layout {} \midi {}
}
