\version "2.24.0"
% The music of ../cue-beam-falling.ly without its cue notes, which LilyPond's MIDI would play: cue
% notes are printed for the player's bearings and do not sound.
\score {
  \new Staff { \time 4/4 c''4 a' f' c'' | r1 | d''2 c''4 r | r1 | f'1 }
  \midi {}
}
