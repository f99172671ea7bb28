\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
music = \relative c'' {
  \time 3/4
  \repeat volta 3 { c2. | d4 e f | }
  \alternative { \volta 1,2 { g2. } \volta 3 { c,2. } }
  e2. \bar "|."
}
\score { \music \layout {} }
\score { \unfoldRepeats \music \midi {} }
