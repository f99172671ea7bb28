\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
% A voice in eighths over a guitar part printed only as tablature, arpeggiated in eighths too: as
% many chords as the voice in every bar, none of its pitches.
voice = \relative c'' { \clef treble \time 4/4 R1 | e8 d c d e e e e | d d d e g g g g | e d c d e e e e | R1 \bar "|." }
guitar = \relative c { \time 4/4 c8 g' c e c g c e | c, g' c e c g c e | g,, d' g b g d g b | c, g' c e c g c e | c, g' c e c g c e \bar "|." }
\score {
  <<
    \new Staff \with { instrumentName = "Voice" } \voice
    \new TabStaff \with { instrumentName = "Guitar" } \guitar
  >>
  \layout {} \midi {}
}
