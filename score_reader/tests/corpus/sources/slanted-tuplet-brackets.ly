\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Tuplet brackets that slant with their notes, rising and falling, above and below.
\score {
  \new Staff {
    \clef treble \time 2/4
    \tuplet 3/2 { c'4 e'8 } \tuplet 3/2 { g'8 c''4 } | \tuplet 3/2 { a''4 f''8 } \tuplet 3/2 { d''8 b'4 } |
    \tuplet 3/2 { c''4 e'' g'' } | \tuplet 3/2 { g''4 e'' c'' } |
    \tuplet 3/2 { e'4 c''8 } \tuplet 3/2 { e''4 a'8 } | \tuplet 3/2 { f'''4 a''8 } \tuplet 3/2 { c'''4 e''8 } |
    \tuplet 3/2 { d'4 a'8 } \tuplet 3/2 { g''4 b'8 } | c''2 \bar "|."
  }
  \layout {} \midi {}
}
