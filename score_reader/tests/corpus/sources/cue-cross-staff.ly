\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new PianoStaff <<
    \new Staff = "up" {
      \clef treble \time 4/4
      c''2 e''4 g'' |
      << { \voiceOne \teeny \ottava #1 c''''32[ b''' a''' g''' \ottava #0 f'' e'' d'' c'' b' a'
           \change Staff = "down" g' f' e' d' c' b] \change Staff = "up" \normalsize s2 }
         \new Voice { \voiceTwo <c' e' g'>1\fermata } >> \oneVoice |
      <c' e' g'>2 d''4 e'' | c''1 \bar "|."
    }
    \new Staff = "down" {
      \clef bass \time 4/4
      c1 | <c g>1~\fermata | q2 g4 g | c1
    }
  >>
  \layout {}
}
