% Preludio from the Partita No. 3 in E major, BWV 1006 (Johann Sebastian Bach), engraved for
% Tessaline's sample library.
% Rebuild the PDF with: lilypond -dno-point-and-click bach_bwv1006_preludio.ly
\version "2.24.0"
\header {
  title = "Preludio"
  subtitle = "Partita No. 3, BWV 1006"
  composer = "Johann Sebastian Bach"
  copyright = "Engraved for Tessaline with LilyPond · CC BY-SA 4.0"
  pdftitle = "Preludio from Partita No. 3, BWV 1006"
  pdfauthor = "Johann Sebastian Bach"
  tagline = ##f
}
\paper { #(set-paper-size "a4") ragged-last-bottom = ##t }
#(set-global-staff-size 23)

global = { \key e \major \time 3/4 }

opening = { e''16 dis'' e'' b' gis' b' e' fis' gis' e' gis' b' | e''8 r r4 r | }
eArp = { e''16 b' gis' b' e'' b' gis' b' e'' b' gis' b' }
bArp = { dis''16 b' fis' b' dis'' b' fis' b' dis'' b' fis' b' }
aArp = { cis''16 a' e' a' cis'' a' e' a' cis'' a' e' a' }
fisArp = { fis''16 cis'' a' cis'' fis'' cis'' a' cis'' fis'' cis'' a' cis'' }
bariolage = { b'16 e'' b' dis'' b' e'' b' fis'' b' gis'' b' a'' }
run = { gis''16 fis'' e'' dis'' cis'' b' a' gis' fis' e' dis' cis' }

section = {
  \eArp \eArp \bArp \bArp | \aArp \fisArp \bArp \eArp |
  \bariolage \bariolage \run \bArp | \eArp \aArp \bArp \eArp |
}

violin = {
  \global
  \opening \section \section \break \pageBreak
  \section \section \break \pageBreak
  \section \section \break \pageBreak
  \section \eArp <e' b' gis''>2.\fermata \bar "|."
}

\score { \new Staff \violin \layout { } }
