\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% A violin's harmonics: touched strings as diamond heads over stopped notes, in every place of the
% chord and under a beam; natural harmonics as diamonds and as small circles.
\score {
  \new Staff \with { midiInstrument = "violin" } \relative c' {
    \time 4/4
    <e a\harmonic>4 <f bes\harmonic> <g c\harmonic> <a d\harmonic> |
    <e a\harmonic>2 <g c\harmonic>2 |
    e'4\flageolet a\flageolet e'2\flageolet |
    \harmonicsOn a,4 e' a e \harmonicsOff |
    <b, e\harmonic>4 c d <c f\harmonic> |
    <e a\harmonic>1 |
    <d g\harmonic>8 e f g <e a\harmonic>2 |
  }
  \layout { }
  \midi { }
}
