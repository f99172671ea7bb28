\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Runs falling from the upper staff into the lower one under beams drawn below the lower staff, in
% sixteenths and eighths, beside runs beamed between the staves: the upper staff's stems cross
% the lower staff whole and end on beams far below their own staff.
\score {
  \new PianoStaff <<
    \new Staff = "up" \relative c'' { \clef treble \key f \major \time 4/4
      a16 f c \change Staff = "down" a f a \change Staff = "up" c f a8 f c4 |
      g'8[ e \change Staff = "down" c g] \change Staff = "up" bes'[ g \change Staff = "down" e c] |
      \change Staff = "up" \stemDown f16 d bes \change Staff = "down" f d f \change Staff = "up" bes d \stemNeutral f2 |
      f1 \bar "|." }
    \new Staff = "down" \relative c { \clef bass \key f \major \time 4/4
      c2 a | c4 r c r | bes2 d | f1 }
  >>
  \layout {} \midi {}
}
