\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
music = \relative c'' {
  \time 4/4
  \repeat volta 2 { c1 | d2 e2 | }
  \break
  \repeat volta 2 { f1 | g2 a2 | }
  \repeat volta 2 { b1 | c1 | }
}
\score { \new Staff \music \layout {} }
\score { \unfoldRepeats \new Staff \music \midi {} }
