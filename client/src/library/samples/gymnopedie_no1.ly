% Gymnopédie No. 1 (Erik Satie, 1888), engraved for Tessaline's sample library.
% Rebuild the PDF with: lilypond -dno-point-and-click gymnopedie_no1.ly
\version "2.24.0"
\header {
  title = "Gymnopédie No. 1"
  composer = "Erik Satie"
  copyright = "Engraved for Tessaline with LilyPond · public domain"
  pdftitle = "Gymnopédie No. 1"
  pdfauthor = "Erik Satie"
  tagline = ##f
}
\paper { #(set-paper-size "a4") ragged-last-bottom = ##t }

global = { \key d \major \time 3/4 }

phrase = {
  r4 fis'' a'' | g'' fis'' cis'' | b' cis'' d'' | a'2. | fis'2.~ | fis'2.~ | fis'2.~ | fis'2. |
  r4 fis'' a'' | g'' fis'' cis'' | b' cis'' d'' | a'2. | cis''2. | fis''2.~ | fis''2.~ | fis''2. |
  r4 e'' d'' | cis'' b' cis'' | d'' e'' cis'' | b'2. | a'2. | fis'2.~ | fis'2.~ | fis'2. |
}

upper = {
  \global \tempo "Lent et douloureux"
  R2.*4 \phrase \break
  \pageBreak
  \phrase r4 fis'' a'' | g'' fis'' cis'' | b' cis'' d'' | a'2. | d'2.~ | d'2.\fermata \bar "|."
}

accompaniment = { g,4 <b d' fis'>2 | d,4 <a cis' fis'>2 | }

lower = {
  \global \clef bass
  \repeat unfold 14 \accompaniment
  \repeat unfold 14 \accompaniment
  g,4 <b d' fis'>2 | d,2.\fermata
}

\score {
  \new PianoStaff <<
    \new Staff \upper
    \new Staff \lower
  >>
  \layout { }
}
