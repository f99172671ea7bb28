\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a5") }
% upbeat: 0
% A continuo realisation: the lower voice printed small, sounding with the notes above it, and
% going on in small chords where the upper voice rests.
\score {
  \new Staff \relative c'' {
    \clef treble \key d \major \time 3/4
    << { fis4 e d | cis8 d e4 fis | a,4 b d | d2. | r2. } \\ { \teeny d4 cis b | a8 b cis4 d | fis,4 g a | fis2. | <fis a>4 <e g> <d fis> } >> \bar "|."
  }
  \layout {} \midi {}
}
