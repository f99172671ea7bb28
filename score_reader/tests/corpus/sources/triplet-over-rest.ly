\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Triplets of eighths beamed over the rest in their middle.
\score {
  \new Staff {
    \clef treble \time 2/4
    \tuplet 3/2 { c''8[ r e''] } c''4 | \tuplet 3/2 { g'8[ r b'] } \tuplet 3/2 { d''8[ r f''] } |
    \tuplet 3/2 { c''8[ r c''] } \tuplet 3/2 { a'8[ r f'] } | \tuplet 3/2 { e'8[ r g'] } c''4 | c''2 \bar "|."
  }
  \layout {} \midi {}
}
