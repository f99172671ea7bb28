\version "2.24.0"
% upbeat: 0
% A piano whose first upper bar leaves the time of a note written on the left hand's staff empty,
% unbeamed and without a rest, so that the upper bar alone reads as three beats.
\header { tagline = ##f }
rh = {
  \key g \major \time 4/4
  b'4 \change Staff = "down" d'4 \change Staff = "up" g''2 |
  g''8[ d'' \change Staff = "down" b' g'] \change Staff = "up" g''2 |
  a''4 c''' \change Staff = "down" e'4 \change Staff = "up" d''4 |
  fis''4 \change Staff = "down" a'4 \change Staff = "up" d''2 |
  g''4 \change Staff = "down" b'4 \change Staff = "up" <g' b' d''>2 \bar "|."
}
lh = {
  \clef bass \key g \major \time 4/4
  g,2 b, | g,2 b, | c2 a, | d,2 fis, | g,1 \bar "|."
}
\score {
  \new PianoStaff <<
    \new Staff = "up" { \rh }
    \new Staff = "down" { \lh }
  >>
  \layout { }
  \midi { }
}
