\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% Beamed runs of eighths passing through the lower staff in the middle of the bar, over the lower
% staff's own half notes: the lower staff's notes of a run take their time from the run.
\score {
  \new PianoStaff <<
    \new Staff = "up" \relative c'' { \clef treble \key f \major \time 4/4
      c8 g e \change Staff = "down" c g \change Staff = "up" e' g c |
      b8 g d \change Staff = "down" b g \change Staff = "up" d' g b | c1 \bar "|." }
    \new Staff = "down" \relative c { \clef bass \key f \major \time 4/4
      f2 a | c,2 g' | f1 }
  >>
  \layout {} \midi {}
}
