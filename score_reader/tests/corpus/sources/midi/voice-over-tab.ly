\version "2.24.0"
% The voice of ../voice-over-tab.ly alone: its guitar part is printed only as tablature, which the
% reading does not turn into a part of notes.
voice = \relative c'' { \clef treble \time 4/4 e4 d c d | e4 e e2 | d4 d d2 | e4 g g2 \bar "|." }
\score { \new Staff \voice \midi {} }
