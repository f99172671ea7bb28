\version "2.24.0"
\header { tagline = ##f }
% upbeat: 0
% A bare 4 over eighths in 6/8: four in the time of six over the whole bar, four in the time of
% three over one beat.
tune = \relative c'' {
  \time 6/8
  c8 d e f4. | \tuplet 4/6 { g8 f e d } | \tuplet 4/3 { e8 f g a } g4. |
  \tuplet 4/6 { f8 e d e } | c2. \bar "|."
}
\score { \new Staff \tune \layout { } }
\score { \new Staff \tune \midi { } }
