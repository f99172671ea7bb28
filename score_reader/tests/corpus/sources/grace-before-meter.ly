\version "2.24.0"
% upbeat: 0
% A piano whose upper staff opens with a grace note while the lower staff sets its clef, key and
% meter: LilyPond prints the meter again between the grace note and its main note, so that the
% slash stands far from the note it leads to; the same at a change of meter inside the piece.
% The grace notes are tagged 'print: the truth (MIDI) is made without them.
\header { tagline = ##f }
upper = {
  \key f \major \time 3/4
  \tag #'print { \acciaccatura g''8 } f''4 a'' c''' |
  \tag #'print { \grace { bes''16 c''' } } d'''2 c'''4 |
  bes''4 \tag #'print { \acciaccatura d'''8 } c'''4 a'' |
  \time 2/4 \tag #'print { \acciaccatura g''8 } f''4 e'' |
  f''2 \bar "|."
}
lower = {
  \clef bass \key f \major \time 3/4
  f2 a4 | bes2 a4 | g2 f4 | \time 2/4 c2 | f,2 \bar "|."
}
\score {
  \new PianoStaff << \new Staff \removeWithTag #'truth \upper \new Staff \lower >>
  \layout { }
}
\score {
  \new PianoStaff << \new Staff \removeWithTag #'print \upper \new Staff \lower >>
  \midi { }
}
