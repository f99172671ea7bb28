\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    <cis eis gis bis>2\arpeggio <d fis a d>2 | <ees ges bes des>2\arpeggio <e gis b e>\arpeggio | <f as ces es>1\arpeggio | <c e g c>1 \bar "|."
  }
  \layout {} \midi {}
}
