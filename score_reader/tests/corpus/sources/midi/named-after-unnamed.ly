\version "2.24.0"
% The two scores of named-after-unnamed.ly played one after the other.
\score {
  \new Staff { \relative c'' { \time 3/4 c4 d e f2. g4 a b c2. } \relative c'' { \time 4/4 c1 d2 e f4 g a b c1 } }
  \midi { }
}
