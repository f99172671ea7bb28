\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Ties over notes high above the upper staff, on many ledger lines, lie nearer the lower staff
% of the system above than their own.
\score {
  \new PianoStaff <<
    \new Staff \relative c'''' {
      \clef treble \key es \major \time 4/4
      es,2 g | b4~ b8. c16 d4 r | <c d f>2~ <c d f>4 <bes c es> | bes4~ bes8. c16 as2 |
      g2~ g8 f g as | <d f>2~ <d f>4 c | es1 \bar "|."
    }
    \new Staff \relative c {
      \clef bass \key es \major \time 4/4
      es2 bes' | g2. f4 | as2 g | f4 bes d bes | es,2 c | bes2 bes' | es,1 \bar "|."
    }
  >>
  \layout {} \midi {}
}
