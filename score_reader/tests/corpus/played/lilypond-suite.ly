\version "2.24.0"
\header { title = "Little Suite" tagline = ##f }
\paper {
  oddHeaderMarkup = \markup \fill-line { "" \unless \on-first-page "Little Suite" "" }
  evenHeaderMarkup = \markup \fill-line { "" \unless \on-first-page "Little Suite" "" }
}
\score { \header { piece = "I. Prelude" } \relative c' { \time 4/4 \repeat unfold 24 { c4 d e f } \bar "|." } \layout { } \midi { } }
\score { \header { piece = "II. Minuet" } \relative c' { \time 3/4 \repeat unfold 40 { g'4 a b } \bar "|." } \layout { } \midi { } }
\pageBreak
\score { \header { piece = "III." } \relative c'' { \time 2/4 \repeat unfold 30 { e4 d } \bar "|." } \layout { } \midi { } }
