\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Eighths beamed from the lower staff up into the upper one, as piano music writes a broken chord.
\score {
  \new PianoStaff <<
    \new Staff = "up" \relative c'' { \clef treble \time 2/4 s2 | e4 d | s2 | c2 \bar "|." }
    \new Staff = "down" \relative c { \clef bass \time 2/4
      c8[ g' \change Staff = "up" \stemDown g' c] | \change Staff = "down" \stemNeutral g,,,2 |
      c8[ g' \change Staff = "up" \stemDown g' c] | \change Staff = "down" \stemNeutral c,,,2 \bar "|." }
  >>
  \layout {} \midi {}
}
