\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
\score {
  \relative c'' {
    \time 4/4
    c1 | \repeat volta 2 { d1 | e2 f2 | g1 }
  }
  \layout {}
}
\score {
  \unfoldRepeats \relative c'' {
    \time 4/4
    c1 | \repeat volta 2 { d1 | e2 f2 | g1 }
  }
  \midi {}
}
