\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% A harp's harmonics: small circles over the plucked strings, and diamond heads.
\score {
  \new Staff \with { midiInstrument = "orchestral harp" } \relative c' {
    \time 4/4
    c4\flageolet e\flageolet g\flageolet c\flageolet |
    g2\flageolet <c, g'>2\flageolet |
    c4\harmonic d\harmonic e\harmonic f\harmonic |
    g4 a b\harmonic c |
    <c, g'>4\harmonic e8 f g4 <e\harmonic c'\harmonic> |
    d2\harmonic f2\harmonic |
    e1\harmonic |
    \time 3/4 c4\flageolet d e\harmonic |
    c2. \bar "|."
  }
  \layout { }
  \midi { }
}
