\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new PianoStaff <<
    \new Staff \relative c'' { \clef treble \time 3/4 <fis ais cis>2\arpeggio <g b d>4 | <bes des f>2.\arpeggio | <a cis e>4 <gis bis dis>2\arpeggio | <a c e>2. \bar "|." }
    \new Staff \relative c { \clef bass <fis, cis' fis>2\arpeggio g4 | <bes f' bes>2.\arpeggio | a4 <gis dis' gis>2\arpeggio | a2. \bar "|." }
  >>
  \layout {} \midi {}
}
