\version "2.24.0"
% The music of ../percent-repeat.ly with its repeat played out: LilyPond's MIDI leaves a percent
% repeat's bar silent unless the repeat is unfolded.
\score {
  \unfoldRepeats \new Staff \relative c'' { \time 4/4 c4 d e f \repeat percent 2 { g4 a g e } c1 }
  \midi { }
}
