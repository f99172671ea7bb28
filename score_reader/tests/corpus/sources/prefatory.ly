% A prefatory bar before the music, as early-music editions print one: each staff opens with its
% original clef and mensuration sign and its first note, a bar line, then the modern clef and
% time signature.
\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\layout {
  \context { \Score
    \override BreakAlignment.break-align-orders =
      #(make-vector 3 '(left-edge cue-end-clef ambitus breathing-sign staff-bar clef cue-clef key-cancellation key-signature time-signature custos))
  }
}
\score {
<<
  \new Staff { \clef "alto" \time 2/2 \cadenzaOn c'1 \bar "|" \cadenzaOff \clef treble \time 4/4 c''4 d'' e'' f'' | g''1 | e''2 d'' | c''1 \bar "|." }
  \new Staff { \clef "tenor" \time 2/2 \cadenzaOn c1 \bar "|" \cadenzaOff \clef bass \time 4/4 c4 d e f | g1 | e2 d | c1 \bar "|." }
>>
\layout { }
}
