\version "2.24.0"
% The music of ../cue-teeny.ly without its cue notes, which LilyPond's MIDI would play: cue notes
% are printed for the player's bearings and do not sound.
\score {
  \new PianoStaff <<
    \new Staff \relative c'' { \clef treble \time 3/4 e2. | <c e>2. | d2 e4 | c2. }
    \new Staff \relative c { \clef bass \time 3/4 c2. | <c g'>2. | g'2 g4 | c,2. }
  >>
  \midi {}
}
