\version "2.24.0"
% The music of ../grace.ly without its grace notes, which LilyPond's MIDI plays by taking time
% from the notes beside them: the reading keeps grace notes apart from the bar's timed notes, so
% the truth is the bar's main notes at their printed values.
\score {
  \new Staff \relative c' {
    \clef treble \time 4/4
    c4 e4 f g | g2 e | d4 c d e | c1 \bar "|."
  }
  \midi {}
}
