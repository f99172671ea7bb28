\version "2.24.0"
% The music of ../grace-start.ly without its grace notes, which LilyPond's MIDI plays by taking
% time from the notes beside them: the truth is the bars' main notes at their printed values.
\score {
  \new Staff \relative c'' {
    \clef treble \time 3/4
    c4 d e | f2 e4 | c4 b a | g2. | c4 c4 b | c2. \bar "|."
  }
  \midi {}
}
