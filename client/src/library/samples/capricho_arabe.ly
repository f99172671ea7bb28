% Capricho Árabe (Francisco Tárrega, 1892), engraved for Tessaline's sample library.
% Rebuild the PDF with: lilypond -dno-point-and-click capricho_arabe.ly
\version "2.24.0"
\header {
  title = "Capricho Árabe"
  subtitle = "Serenata"
  composer = "Francisco Tárrega"
  copyright = "Engraved for Tessaline with LilyPond · CC BY-SA 4.0"
  pdftitle = "Capricho Árabe"
  pdfauthor = "Francisco Tárrega"
  tagline = ##f
}
\paper { #(set-paper-size "a4") ragged-last-bottom = ##t }
#(set-global-staff-size 23)

global = { \key d \minor \time 3/4 \clef "treble_8" }

dmArp = \transpose c c' { d,16 a, d f a f d a, d f a f }
aArp = \transpose c c' { a,,16 e, g, cis e g cis' g e cis g, e, }
gArp = \transpose c c' { g,,16 d, g, bes, d g bes g d bes, g, d, }
bArp = \transpose c c' { bes,,16 f, bes, d f bes d' bes f d bes, f, }

section = {
  \dmArp \aArp \dmArp \gArp | \bArp \aArp \dmArp \dmArp |
  d'4. e'8 f' g' | a'2 f'4 | e'8 d' cis' d' e' cis' | a2. |
  f'4. g'8 a' bes' | c''2 a'4 | g'8 f' e' d' cis' e' | d'2. |
}

melody = {
  \global \tempo "Andante"
  \section \section \break \pageBreak
  \section \section \break \pageBreak
  \section \section \break \pageBreak
  \section \dmArp \aArp \dmArp <d a d' f'>2.\fermata \bar "|."
}

\score { \new Staff \melody \layout { } }
