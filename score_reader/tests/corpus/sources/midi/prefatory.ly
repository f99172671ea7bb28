\version "2.24.0"
% The music of ../prefatory.ly without its prefatory bar, whose note only shows the voice's
% first pitch in the old clef and is not played.
\score {
  <<
    \new Staff { \clef treble \time 4/4 c''4 d'' e'' f'' | g''1 | e''2 d'' | c''1 }
    \new Staff { \clef bass \time 4/4 c4 d e f | g1 | e2 d | c1 }
  >>
  \midi { }
}
