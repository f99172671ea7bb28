\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    c4 cis d dis | e f fis g | gis a ais b | c b bes a | aes g ges f | e ees d des | c1 \bar "|."
  }
  \layout {} \midi {}
}
