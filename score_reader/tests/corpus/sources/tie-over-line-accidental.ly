\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% Notes with an accidental tied over the end of a line: the next line prints the accidental again
% and the tie rises over it. The second tie starts on a note that is itself tied in over a bar
% line, printed without its accidental.
\score {
  \new Staff \relative c'' {
    c2 fis2 | fis1~ \break
    fis1 | c2 bes2~ | bes1~ \break
    bes1 | c2 ees,2~ | ees1~ \break
    ees2 d2 | c1 \bar "|."
  }
  \layout {} \midi {}
}
