\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Runs of eighths falling into the lower staff and rising again under one beam below it: the
% stems of the upper staff's notes cross the lower staff whole and are none of its bar lines.
\score {
  \new PianoStaff <<
    \new Staff = "up" \relative c'' { \clef treble \key e \major \time 4/4
      e8 b gis \change Staff = "down" e b \change Staff = "up" gis' b e |
      dis8 b fis \change Staff = "down" dis b \change Staff = "up" fis' b dis |
      cis8 a e \change Staff = "down" cis a \change Staff = "up" e' a cis |
      b2 e | e1 \bar "|." }
    \new Staff = "down" \relative c { \clef bass \key e \major \time 4/4
      e2 gis | b,2 dis | a2 cis | e2 gis | e1 }
  >>
  \layout {} \midi {}
}
