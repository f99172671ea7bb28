\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Notes tied over the bar line into a bar that is not read, and out of it: their whole length is
% not known.
\score {
  \new PianoStaff <<
    \new Staff = "up" \relative c'' { \clef treble \key e \major \time 4/4
      e2 b |
      dis8 b fis \change Staff = "down" dis b \change Staff = "up" fis' b dis |
      cis2 a |
      b2 e | e1 \bar "|." }
    \new Staff = "down" \relative c { \clef bass \key e \major \time 4/4
      e2 b~ | b2 dis~ | dis2 cis | e2 gis | e1 }
  >>
  \layout {} \midi {}
}
