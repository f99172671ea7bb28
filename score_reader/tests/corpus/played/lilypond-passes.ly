\version "2.24.0"
\header { tagline = ##f }
music = \relative c' {
  \time 3/4
  \repeat volta 2 { c2. d2. }
  e2. f2. \break
  \repeat volta 3 { g2. }
  \alternative { { a2. } { b2. } { c2. } }
  \break
  \repeat volta 2 { d2. e2. }
  \alternative { { f2. } { g,2. } }
  a2. \bar "|."
}
\score { \new Staff \music \layout { } }
\score { \unfoldRepeats \new Staff \music \midi { } }
