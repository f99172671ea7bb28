\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 1/4
\score {
  \new Staff \relative c'' {
    \clef treble \time 3/4 \partial 4
    << { g4 } \\ { e8 d } >> |
    << { c'2 b4 } \\ { <e, g>4 f d } >> | << { a'4 c2 } \\ { <c, f>2 e4 } >> |
    << { b'2. } \\ { d,4 e f } >> | << { c'2. } \\ { e,2. } >> \bar "|."
  }
  \layout {} \midi {}
}
