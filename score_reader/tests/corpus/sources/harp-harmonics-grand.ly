\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% A harp's harmonics in both hands: diamond heads and small circles, chords of them.
\score {
  \new PianoStaff <<
    \new Staff \with { midiInstrument = "orchestral harp" } \relative c'' {
      \time 3/4
      \harmonicsOn c4 d e \harmonicsOff |
      g,4\flageolet <c e>4\flageolet g'4 |
      <e\harmonic c'\harmonic>4 d4\harmonic c |
      c,2.\flageolet |
      \harmonicsOn e4 g c \harmonicsOff |
      c2. \bar "|."
    }
    \new Staff \with { midiInstrument = "orchestral harp" } \relative c { \clef bass
      c4\flageolet g'\flageolet c\flageolet |
      <c, g'>2.\flageolet |
      c4\harmonic e\harmonic g\harmonic |
      c,2\harmonic g'4 |
      c,4 d\harmonic e |
      <c, c'>2. |
    }
  >>
  \layout { }
  \midi { }
}
