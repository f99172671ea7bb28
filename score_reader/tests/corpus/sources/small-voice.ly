\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% A continuo realisation: the lower voice printed small, sounding with the notes above it.
\score {
  \new Staff \relative c'' {
    \clef treble \key d \major \time 3/4
    << { fis4 e d | cis8 d e4 fis | a,4 b d | d2. } \\ { \teeny d4 cis b | a8 b cis4 d | fis,4 g a | fis2. } >> \bar "|."
  }
  \layout {} \midi {}
}
