\version "2.24.0"
% The voice of ../voice-over-tab-arpeggio.ly alone: its guitar part is printed only as tablature,
% which the reading does not turn into a part of notes.
voice = \relative c'' { \clef treble \time 4/4 R1 | e8 d c d e e e e | d d d e g g g g | e d c d e e e e | R1 \bar "|." }
\score { \new Staff \voice \midi {} }
