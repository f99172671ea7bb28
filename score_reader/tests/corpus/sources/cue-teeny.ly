\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new PianoStaff <<
    \new Staff \relative c'' {
      \clef treble \time 3/4
      e2. | << { \voiceOne \teeny c'8[ b a g] \normalsize s4 } \new Voice { \voiceTwo <c, e>2.\fermata } >> \oneVoice | d2 e4 | c2. \bar "|."
    }
    \new Staff \relative c {
      \clef bass \time 3/4
      c2. | <c g'>2. | g'2 g4 | c,2.
    }
  >>
  \layout {}
}
