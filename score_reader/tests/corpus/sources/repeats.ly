\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    \repeat volta 2 { c4 d e f | g1 } | a4 g f e | \repeat volta 2 { d4 e f g } \alternative { { c,1 } { e1 } } | c1 \bar "|."
  }
  \layout {} \midi {}
}
