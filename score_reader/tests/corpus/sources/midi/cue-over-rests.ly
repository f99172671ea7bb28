\version "2.24.0"
% The music of ../cue-over-rests.ly without its cue notes, which LilyPond's MIDI would play: cue
% notes are printed for the player's bearings and do not sound.
\score {
  \new Staff { \time 4/4 g'4 a' b' c'' | r1 | d''2 c''4 b' | r1 | c''1 }
  \midi {}
}
