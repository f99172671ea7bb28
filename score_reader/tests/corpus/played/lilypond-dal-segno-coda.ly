\version "2.24.0"
\header { tagline = ##f }
music = \relative c' {
  \time 4/4
  c1 d1
  \repeat segno 2 {
    e1 f1
    \alternative {
      \volta 1 { g1 a1 }
      \volta 2 \volta #'() { \section \sectionLabel "Coda" }
    }
  }
  b1 c1 \bar "|."
}
\score { \new Staff \music \layout { } }
\score { \unfoldRepeats \new Staff \music \midi { } }
