/*
 * Lays out text runs under staves and checks which become lyric syllables, with their verse, their
 * place in the word and the note they are sung to. page_lyrics groups the runs into lines by
 * baseline, discards lines and tokens that are something else, such as chord names, dynamics or
 * figures, and then uses hyphens and drawn lines to link what is left. The smaller steps figure,
 * chord_names and note_of are also called on their own. Distances depend on three scales: staff
 * spaces of 0.01, a text size of 0.015, and 0.02 for that size measured across the page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/staff_marks/lyrics.hpp"
#include "score_reader/tests/staff_marks_builder.hpp"

namespace {

using namespace marks_build;
namespace lyrics = score_reader::lyrics;
using score_reader::notation::NoteRef;
using score_reader::notation::Syllabic;
using score_reader::notation::Syllable;

// A staff from 0.2 to 0.24 (space 0.01); text of size 0.015 (0.02 across); lyrics at 0.26.
std::vector<std::string> words(const std::vector<Syllable>& ys) {
  std::vector<std::string> out;
  for (const auto& y : ys) out.push_back(y.text);
  return out;
}

TEST(Lyrics, HyphenatedWordWithAVerseLabel) {
  auto p = prims();
  // Spread evenly, the twelve characters take 0.02 each: Glo is centred at 0.29, ri at 0.38 and a
  // at 0.43, exactly on the three notes. The label gives no syllable, and the hyphens are cut from
  // the text and kept only as Begin, Middle and End.
  p.texts = {text("1. Glo- ri-a", 0.2f, 0.44f, 0.26f)};
  auto pg = page(
      {staff(0.2f)},
      {bar(0, 0.1f, 0.9f,
           {{0.29f, 0.22f, Frac::make(0, 1)}, {0.38f, 0.22f, Frac::make(1, 4)}, {0.43f, 0.22f, Frac::make(1, 2)}})});
  auto ys = lyrics::page_lyrics(p, pg);
  ASSERT_EQ(words(ys), (std::vector<std::string>{"Glo", "ri", "a"}));
  EXPECT_EQ(ys[0].syllabic, Syllabic::Begin);
  EXPECT_EQ(ys[1].syllabic, Syllabic::Middle);
  EXPECT_EQ(ys[2].syllabic, Syllabic::End);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ys[i].verse, 1);
    // A NoteRef holds the bar's index and then the note's index within that bar.
    EXPECT_EQ(ys[i].note, (NoteRef{0, i}));
  }
  EXPECT_NEAR(ys[0].base, 0.26f, 1e-6f);
  // In italics the same run is no lyric.
  p.text_italic = {true};
  EXPECT_TRUE(lyrics::page_lyrics(p, pg).empty());
}

TEST(Lyrics, WordsSetWithLigaturesAreWrittenWithTheirLetters) {
  auto pg = page({staff(0.2f)}, {bar(0, 0.1f, 0.9f,
                                     {{0.25f, 0.22f, Frac::make(0, 1)},
                                      {0.37f, 0.22f, Frac::make(1, 4)},
                                      {0.49f, 0.22f, Frac::make(1, 2)}})});
  auto p = prims();
  p.texts = {text("o\uFB00 \uFB01elds \uFB02y", 0.2f, 0.52f, 0.26f)};
  // One list per text run, holding one left and right pair per word. A ligature is one character
  // but two letters, so the words have to be placed by these spans and not by counting letters.
  p.word_spans = {{{0.2f, 0.27f}, {0.32f, 0.42f}, {0.46f, 0.52f}}};
  auto ys = lyrics::page_lyrics(p, pg);
  EXPECT_EQ(words(ys), (std::vector<std::string>{"off", "fields", "fly"}));
}

TEST(Lyrics, LinesThatAreNotLyrics) {
  // The page has no bars, so these results depend on the words alone and not on finding a note.
  auto pg = page({staff(0.2f)});
  auto read = [&](const std::string& s) {
    auto p = prims();
    p.texts = {text(s, 0.2f, 0.2f + 0.02f * float(s.size()), 0.26f)};
    return words(lyrics::page_lyrics(p, pg));
  };
  EXPECT_TRUE(read("1 2 3 1 2").empty());
  EXPECT_TRUE(read("C G7 Am F").empty());
  // A single word is not enough to make a line of lyrics.
  EXPECT_TRUE(read("alone").empty());
  // Tempo and dynamic words are dropped whatever their case and the rest of the line survives. The
  // next case shows the exception: a lone f is dropped, but F and f. are kept.
  EXPECT_EQ(read("rit. la Cresc. Più MF mf la"), (std::vector<std::string>{"la", "la"}));
  EXPECT_EQ(read("f F f. lo"), (std::vector<std::string>{"F", "f.", "lo"}));
  EXPECT_EQ(read("la a tempo lo"), (std::vector<std::string>{"la", "lo"}));
  // "a tempo" is dropped as a pair only when written exactly so. With the full stop, tempo. still
  // goes but the a stays as a syllable.
  EXPECT_EQ(read("la a tempo. lo"), (std::vector<std::string>{"la", "a", "lo"}));
  EXPECT_EQ(read("3rd la lo"), (std::vector<std::string>{"la", "lo"}));
}

TEST(Lyrics, FiguresAndChordNames) {
  // Verse labels, with or without a word attached, must not count as figures, or the first word of
  // a verse could be lost with them.
  for (const char* no : {"1.", "2)", "1a.", "1. Ah", "", "1.Ah"}) EXPECT_FALSE(lyrics::figure(no)) << no;
  for (const char* yes : {"12", "3rd", "A7", "1.2"}) EXPECT_TRUE(lyrics::figure(yes)) << yes;
  auto items = [](const std::vector<std::string>& ts) {
    std::vector<lyrics::Item> out;
    for (auto& t : ts) out.push_back({lyrics::ItemKind::Text, t});
    return out;
  };
  EXPECT_TRUE(lyrics::chord_names(items({"C", "G7", "Am", "F"})));
  // Two chord names out of three are enough, so a stray word does not turn a chord line into
  // lyrics. Carol and sing show that starting with a root letter is not.
  EXPECT_TRUE(lyrics::chord_names(items({"N.C.", "Cmaj7/G", "la"})));
  EXPECT_FALSE(lyrics::chord_names(items({"Carol", "sing"})));
  EXPECT_FALSE(lyrics::chord_names({}));
}

TEST(Lyrics, LettersDrawnOneAtATime) {
  auto pg = page({staff(0.2f)});
  // a * size = 0.02; touching letters glue, letters 0.01 apart do not.
  auto read = [&](float gap) {
    auto p = prims();
    float x = 0.2f;
    for (const char* c : {"s", "u", "n"}) {
      // Each letter is 0.012 wide. A gap of 0.01 is half the 0.02 scale and separates them.
      p.texts.push_back(text(c, x, x + 0.012f, 0.26f));
      x += 0.012f + gap;
    }
    // A second word is needed because "sun" alone, once glued together, would be refused as a line
    // of one word.
    p.texts.push_back(text("rise", 0.4f, 0.45f, 0.26f));
    return words(lyrics::page_lyrics(p, pg));
  };
  EXPECT_EQ(read(0.0f), (std::vector<std::string>{"sun", "rise"}));
  EXPECT_EQ(read(0.01f), (std::vector<std::string>{"s", "u", "n", "rise"}));
  // A simulated bold prints a word twice at one place.
  auto p = prims();
  p.texts = {text("la", 0.2f, 0.24f, 0.26f), text("la", 0.2002f, 0.2402f, 0.26f), text("lo", 0.3f, 0.34f, 0.26f)};
  EXPECT_EQ(words(lyrics::page_lyrics(p, pg)), (std::vector<std::string>{"la", "lo"}));
}

TEST(Lyrics, HowFarBelowTheStaff) {
  // No staff below: 9 spaces under the bottom line gives nothing, 7 gives verse 1; a second
  // line 3 sizes lower ends the verses.
  auto pg = page({staff(0.2f)});
  auto at = [&](const std::vector<float>& bases) {
    auto p = prims();
    for (float b : bases) p.texts.push_back(text("la la", 0.2f, 0.3f, b));
    return lyrics::page_lyrics(p, pg);
  };
  EXPECT_TRUE(at({0.33f}).empty());
  EXPECT_EQ(at({0.31f}).size(), 2u);
  EXPECT_TRUE(at({0.244f}).empty());  // less than half a space below the bottom line
  // Baselines 0.02 apart are 1.33 text sizes, close enough for a second verse. Syllables come out
  // verse by verse, so the last of the four belongs to verse 2.
  auto two = at({0.26f, 0.28f});
  ASSERT_EQ(two.size(), 4u);
  EXPECT_EQ(two[3].verse, 2);
  // The second line is 6.6 spaces below the staff, which would be near enough on its own, as 0.31
  // is above. It is left out because it lies 0.046, just over 3 sizes, under the first.
  EXPECT_EQ(at({0.26f, 0.306f}).size(), 2u);
}

TEST(Lyrics, TablatureAndSmallTokens) {
  auto pg = page({staff(0.2f)});
  // The tablature spans 0.25 to 0.3, so the baseline at 0.26 falls inside it and the text is not
  // taken as lyrics. Clearing it below brings the same words back.
  pg.tabs = {score_reader::notation::TabStaff{0.25f, 0.3f, 0.1f, 0.9f, 0}};
  auto p = prims();
  p.texts = {text("la la", 0.2f, 0.3f, 0.26f)};
  EXPECT_TRUE(lyrics::page_lyrics(p, pg).empty());
  pg.tabs.clear();
  // At 0.4 of the size of the words beside it, and almost on their baseline, this token is dropped
  // for being small, not for its place.
  p.texts.push_back(TextRun{"x", 0.35f, 0.255f, 0.355f, 0.2612f, 0.006f});
  EXPECT_EQ(words(lyrics::page_lyrics(p, pg)), (std::vector<std::string>{"la", "la"}));
}

TEST(Lyrics, ElisionExtenderAndTightWords) {
  auto pg =
      page({staff(0.2f)}, {bar(0, 0.1f, 0.9f, {{0.30f, 0.22f, Frac::make(0, 1)}, {0.6f, 0.22f, Frac::make(1, 2)}})});
  auto p = prims();
  // "tu" and "a" both under the note at 0.3 (0.008 apart, wider than 0.35 * 0.02).
  p.texts = {text("tu", 0.28f, 0.30f, 0.26f), text("a", 0.308f, 0.312f, 0.26f), text("lo", 0.59f, 0.61f, 0.26f)};
  // The line lies on the baseline and begins 0.002 after "lo" ends, so it extends that syllable
  // and not the earlier one.
  p.hlines = {{0.26f, 0.612f, 0.7f}};
  auto ys = lyrics::page_lyrics(p, pg);
  // Two syllables on one note become a single entry joined by a space, which still counts as one
  // whole word.
  ASSERT_EQ(words(ys), (std::vector<std::string>{"tu a", "lo"}));
  EXPECT_EQ(ys[0].note, (NoteRef{0, 0}));
  EXPECT_EQ(ys[0].syllabic, Syllabic::Single);
  EXPECT_FALSE(ys[0].extend);
  EXPECT_TRUE(ys[1].extend);
  EXPECT_EQ(ys[1].note, (NoteRef{0, 1}));

  // Closer than 0.35 * a * size: on a page of an engraver that spaces its text apart no note,
  // and no elision; on a MuseScore page the note.
  p.texts[1] = text("a", 0.304f, 0.308f, 0.26f);
  p.texts[2] = text("lo", 0.59f, 0.61f, 0.26f);
  ys = lyrics::page_lyrics(p, pg);
  ASSERT_EQ(words(ys), (std::vector<std::string>{"tu", "a", "lo"}));
  EXPECT_FALSE(ys[0].note);
  EXPECT_FALSE(ys[1].note);
}

TEST(Lyrics, DrawnHyphensAndSystemBreaks) {
  // Staff 0 in system 0, staff 1 in system 1; "glo" ends system 0 with a drawn hyphen.
  auto pg = page({staff(0.2f, 0.24f, 0), staff(0.5f, 0.54f, 1)});
  auto p = prims();
  p.texts = {text("la glo", 0.2f, 0.32f, 0.26f), text("ri a", 0.2f, 0.28f, 0.56f)};
  // The stroke sits 0.005 above the baseline, a third of the text size, and just right of "glo",
  // which ends at 0.32.
  p.hlines = {{0.26f - 0.005f, 0.33f, 0.34f}};
  auto ys = lyrics::page_lyrics(p, pg);
  ASSERT_EQ(words(ys), (std::vector<std::string>{"la", "glo", "ri", "a"}));
  // The hyphen reaches over the system break: "glo" opens a word that "ri" closes on the next
  // staff. Without it, both are Single below.
  EXPECT_EQ(ys[1].syllabic, Syllabic::Begin);
  EXPECT_EQ(ys[2].syllabic, Syllabic::End);
  EXPECT_EQ(ys[2].staff, 1u);
  // A line on the baseline is no hyphen.
  p.hlines = {{0.26f, 0.33f, 0.34f}};
  ys = lyrics::page_lyrics(p, pg);
  EXPECT_EQ(ys[1].syllabic, Syllabic::Single);
  EXPECT_EQ(ys[2].syllabic, Syllabic::Single);
}

TEST(Lyrics, NoteOfChordsAndNeighbours) {
  // The first two notes form a chord at 0.2, listed with the lower one first, so the expected
  // index 1 shows that the choice goes by pitch and not by order.
  std::vector<Measure> ms = {bar(0, 0.1f, 0.5f,
                                 {{0.2f, 0.22f, Frac::make(0, 1), 60},
                                  {0.2f, 0.21f, Frac::make(0, 1), 67},
                                  {0.3f, 0.22f, Frac::make(1, 4), 62}}),
                             unread(0, 0.5f, 0.9f)};
  EXPECT_EQ(lyrics::note_of(ms, 0, 0.21f, 0.02f), (NoteRef{0, 1}));   // the chord's top note
  EXPECT_EQ(lyrics::note_of(ms, 0, 0.23f, 0.02f), (NoteRef{0, 1}));   // 0.03 <= 0.4 * 0.1
  EXPECT_FALSE(lyrics::note_of(ms, 0, 0.25f, 0.02f));                 // halfway
  EXPECT_EQ(lyrics::note_of(ms, 0, 0.315f, 0.02f), (NoteRef{0, 2}));  // past the last note, within tolerance
  // This is 0.03 from the note, the same distance that was accepted at 0.23. Between two notes the
  // limit is a share of the gap, but past the last one only the tolerance of 0.02 applies.
  EXPECT_FALSE(lyrics::note_of(ms, 0, 0.33f, 0.02f));
  EXPECT_FALSE(lyrics::note_of(ms, 0, 0.6f, 0.02f));  // refused bar
  EXPECT_FALSE(lyrics::note_of(ms, 1, 0.2f, 0.02f));
}

TEST(Lyrics, StoredSyllablesWithoutANote) {
  using score_reader::notation::read_json;
  auto a = read_json<Syllable>(
      R"({"staff":0,"verse":1,"text":"la","syllabic":"Begin","extend":false,"left":0.1,"right":0.2,"base":0.3,"note":null})");
  // Differs from the first text in two ways: the enum is an object with a null value, and the note
  // is left out instead of null. Both must read as the same syllable.
  auto b = read_json<Syllable>(
      R"({"staff":0,"verse":1,"text":"la","syllabic":{"Begin":null},"extend":false,"left":0.1,"right":0.2,"base":0.3})");
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(b.has_value());
  EXPECT_FALSE(a->note);
  EXPECT_EQ(*a, *b);
  // An unknown name must fail the whole read, so that a syllable never arrives with a made-up
  // place in its word.
  EXPECT_FALSE(
      read_json<Syllable>(
          R"({"staff":0,"verse":1,"text":"la","syllabic":"Start","extend":false,"left":0.1,"right":0.2,"base":0.3})")
          .has_value());
}

}  // namespace
