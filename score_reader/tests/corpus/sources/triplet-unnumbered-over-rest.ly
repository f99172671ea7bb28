\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% A triplet beamed over the rest in its middle, then the same printed without its number.
\score {
  \new Staff {
    \clef treble \time 2/4
    \tuplet 3/2 { c''8[ r e''] } c''4 | \omit TupletNumber \tuplet 3/2 { c''8[ r e''] } c''4 |
    \tuplet 3/2 { g'8[ r b'] } d''4 | c''2 \bar "|."
  }
  \layout {} \midi {}
}
