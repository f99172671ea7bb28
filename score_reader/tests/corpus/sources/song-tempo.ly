\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a5") }
% upbeat: 0
\score {
  <<
    \new Staff \relative c'' { \clef treble \key bes \major \time 4/4 \tempo "Mäßig" 4 = 76
      R1*2 | f4. d8 bes4 c | d2 r4 f8 es | d4 c bes a | bes1 \bar "|." }
    \new PianoStaff <<
      \new Staff = "up" \relative c' { \clef treble \key bes \major
        \tuplet 3/2 { bes8 d f } \tuplet 3/2 { bes, d f } \tuplet 3/2 { bes, d f } \tuplet 3/2 { bes, d f } |
        \tuplet 3/2 { a, c f } \tuplet 3/2 { a, c f } \tuplet 3/2 { bes, d f } \tuplet 3/2 { bes, d f } |
        \tuplet 3/2 { bes, d f } \tuplet 3/2 { bes, d f } \tuplet 3/2 { bes, es g } \tuplet 3/2 { a, es' f } |
        <bes, d f>2 r4 <f' a c> | <f bes d>4 <es a c> <d f bes> <c es a> | <d f bes>1 }
      \new Staff = "down" \relative c { \clef bass \key bes \major
        bes4 f' bes, f' | f, f' bes, f' | bes, d es f | bes,2 r4 f | bes4 f bes f | bes,1 }
    >>
  >>
  \layout {} \midi {}
}
