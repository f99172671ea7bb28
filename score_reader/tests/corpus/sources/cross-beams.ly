\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 #(set-paper-size "a6") }
% upbeat: 0
\score {
  \new PianoStaff <<
    \new Staff = "up" \relative c'' {
      \clef treble \time 4/4
      <c e>8[ \change Staff = "down" <c,, e> \change Staff = "up" <d'' f> \change Staff = "down" <d,, f>]
      \change Staff = "up" <e'' g>8[ \change Staff = "down" <e,, g> \change Staff = "up" <f'' a> \change Staff = "down" <f,, a>] |
      \change Staff = "up" <g'' b>4 <f a> <e g> <d f> |
      \change Staff = "down" <g,, b>8[ \change Staff = "up" <g'' b> \change Staff = "down" <f,, a> \change Staff = "up" <f'' a>]
      \change Staff = "down" <e,, g>8[ \change Staff = "up" <e'' g> \change Staff = "down" <d,, f> \change Staff = "up" <d'' f>] |
      c1 \bar "|."
    }
    \new Staff = "down" \relative c {
      \clef bass \time 4/4
      s1 | c4 d e f | s1 | c1 \bar "|."
    }
  >>
  \layout {} \midi {}
}
