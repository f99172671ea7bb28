\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Notes tied over the bar line into a bar that is not read: their whole length is not known.
\score {
  \new PianoStaff <<
    \new Staff = "up" \relative c'' { \clef treble \key e \major \time 4/4
      e2 b |
      dis8 b fis \change Staff = "down" dis b \change Staff = "up" fis' b dis |
      cis8 a e \change Staff = "down" cis a \change Staff = "up" e' a cis |
      b2 e | e1 \bar "|." }
    \new Staff = "down" \relative c { \clef bass \key e \major \time 4/4
      e2 b~ | b2 dis | a2 cis | e2 gis | e1 }
  >>
  \layout {} \midi {}
}
