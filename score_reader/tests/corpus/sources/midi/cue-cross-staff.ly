\version "2.24.0"
% The music of ../cue-cross-staff.ly without its cue notes, which LilyPond's MIDI would play: cue
% notes are printed for the player's bearings and do not sound.
\score {
  \new PianoStaff <<
    \new Staff { \clef treble \time 4/4 c''2 e''4 g'' | <c' e' g'>1 | <c' e' g'>2 d''4 e'' | c''1 }
    \new Staff { \clef bass \time 4/4 c1 | <c g>1~ | q2 g4 g | c1 }
  >>
  \midi {}
}
