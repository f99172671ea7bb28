\version "2.24.0"
% upbeat: 0
% Single notes of the right hand written on the left hand's staff, unbeamed and without rests,
% beside a run of eighths beamed across the staves.
\header { tagline = ##f }
rh = \relative c'' {
  \key g \major \time 4/4
  g8[ d \change Staff = "down" b g] \change Staff = "up" g''2 |
  a4 c \change Staff = "down" e,, \change Staff = "up" d''4 |
  \change Staff = "down" b,,2 \change Staff = "up" b''4 a |
  fis4 \change Staff = "down" a,, \change Staff = "up" d'2 |
  g4 \change Staff = "down" b,, \change Staff = "up" <g' b d>2 \bar "|."
}
lh = \relative c {
  \clef bass \key g \major \time 4/4
  g2 b | c2 a | d,2 d' | d,2 fis | g1 \bar "|."
}
\score {
  \new PianoStaff <<
    \new Staff = "up" { \rh }
    \new Staff = "down" { \lh }
  >>
  \layout { }
  \midi { }
}
