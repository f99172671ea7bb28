\version "2.24.0"
\header { tagline = ##f }
% upbeat: 0
% Three staves whose middle one repeats one note in beamed eighths for whole systems: the flat
% beams and the row of ledger lines lie between and beside its lines.
\score {
  \new StaffGroup <<
    \new Staff \relative c'' { \repeat unfold 64 { g4 } }
    \new Staff { \repeat unfold 64 c'8 \break \repeat unfold 64 g'8 }
    \new Staff \relative c { \clef bass \repeat unfold 32 { c4 } \repeat unfold 32 { e4 } }
  >>
  \layout {} \midi {}
}
