\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new Staff { \clef treble \time 3/4
    << \fixed c'' { g8 f e d e4 } \\ \fixed c' { <c e>2 g4 } >> |
    << \fixed c'' { a4 g8 f e d } \\ \fixed c' { <f a>2. } >> |
    << \fixed c'' { c8 d e4 f8 e } \\ \fixed c' { <e g>4 <d f> <c e> } >> | \fixed c' { <e g c'>2. } \bar "|." }
  \layout {} \midi {}
}
