\version "2.24.0"
\header { tagline = ##f }
music = \relative c' {
  \time 4/4
  c1 d1
  \repeat volta 2 { e1 f1 }
  \alternative { { g1 } { a1 } }
  b1
  \repeat volta 3 { c1 }
  \alternative { { d1 } { e1 } { f1 } }
  g1 \bar "|."
}
\score { \new Staff \music \layout { } }
\score { \unfoldRepeats \new Staff \music \midi { } }
