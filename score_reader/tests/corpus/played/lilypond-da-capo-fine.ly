\version "2.24.0"
\header { tagline = ##f }
music = \relative c' {
  \time 4/4
  \repeat segno 2 {
    c1 d1 e1
    \volta 2 \fine
    \volta 1 { f1 g1 }
  }
}
\score { \new Staff \music \layout { } }
\score { \unfoldRepeats \new Staff \music \midi { } }
