// Tokenizer: delimiter runs, rest(), split(), rewinding setters, copies of
// the text, and the empty text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cone/font/Tokenizer.h>

namespace cone {

namespace {

using Tokens = std::vector<std::string>;

TEST(Tokenizer, DefaultDelimiterIsTheSixWhiteSpaceCharacters) {
    // The list holds character codes: space, tab, vertical tab, newline, carriage return, form
    // feed. The comparison also fixes their order and that nothing follows them.
    EXPECT_EQ(std::string(DEFAULT_DELIMITER), std::string({32, 9, 11, 10, 13, 12}));

    const Tokenizer tokenizer;
    for (char c : std::string(DEFAULT_DELIMITER)) {
        EXPECT_TRUE(tokenizer.isDelimiter(c)) << int(c);
    }
    EXPECT_FALSE(tokenizer.isDelimiter('a'));
    // The terminating null is not part of the set. A lookup with strchr() would find it and
    // wrongly answer true.
    EXPECT_FALSE(tokenizer.isDelimiter('\0'));
    EXPECT_FALSE(tokenizer.isDelimiter('='));
}

TEST(Tokenizer, DelimiterRunsAreOneSeparator) {
    struct Case {
        const char* name;
        std::string text;
        std::string delimiters;
        Tokens tokens;
    };
    const Case cases[] = {
        {"leading, inner and trailing runs",
         " \t a \t\t b\tc \t ",
         DEFAULT_DELIMITER,
         {"a", "b", "c"}},
        {"no delimiter at all", "abc", DEFAULT_DELIMITER, {"abc"}},
        {"only delimiters", " \r\n\t ", DEFAULT_DELIMITER, {}},
        {"carriage return before newline", "char id=1\r\n", DEFAULT_DELIMITER, {"char", "id=1"}},
        {"own delimiter set", "id=65", "=", {"id", "65"}},
        {"leading equals sign is dropped", "=5", "=", {"5"}},
        {"doubled equals sign", "y==6", "=", {"y", "6"}},
        {"third part", "x=5=6", "=", {"x", "5", "6"}},
        {"each character of the set separates", "a,b;c", ",;", {"a", "b", "c"}},
        {"high bytes compare exactly",
         "a\xe9"
         "b\xe8",
         "\xe9",
         {"a", "b\xe8"}},
    };
    for (const Case& c : cases) {
        Tokenizer tokenizer(c.text, c.delimiters);
        Tokens seen;
        // Two calls more than there are tokens: once the text is used up, next() must go on
        // returning an empty string. That can serve as the end mark because runs of delimiters are
        // skipped and never yield an empty token.
        for (std::size_t i = 0; i < c.tokens.size() + 2; ++i) {
            seen.push_back(tokenizer.next());
        }
        Tokens expected = c.tokens;
        expected.push_back("");
        expected.push_back("");
        EXPECT_EQ(seen, expected) << c.name;

        // The first tokenizer is used up by now, so split() gets a fresh one. It returns the
        // tokens alone, without the empty end marks.
        Tokenizer splitter(c.text, c.delimiters);
        EXPECT_EQ(splitter.split(), c.tokens) << c.name;
    }
}

TEST(Tokenizer, RestKeepsInnerAndTrailingDelimiters) {
    Tokenizer tokenizer(" \t a \t\t b\tc \t ", DEFAULT_DELIMITER);
    EXPECT_EQ(tokenizer.next(), "a");
    // The delimiters before the next token are skipped, but from "b" on the text is returned
    // untouched, including the tab inside and the blanks at the end.
    EXPECT_EQ(tokenizer.rest(), "b\tc \t ");
    // The text is used up.
    EXPECT_EQ(tokenizer.next(), "");
    EXPECT_EQ(tokenizer.rest(), "");

    Tokenizer trailing("a \t ", DEFAULT_DELIMITER);
    EXPECT_EQ(trailing.next(), "a");
    // Only delimiters are left after "a", and skipping them reaches the end of the text.
    EXPECT_EQ(trailing.rest(), "");

    Tokenizer whole("  x y  ", DEFAULT_DELIMITER);
    EXPECT_EQ(whole.rest(), "x y  ");
}

TEST(Tokenizer, SplitTakesOnlyWhatIsLeft) {
    Tokenizer tokenizer("one two three four", DEFAULT_DELIMITER);
    EXPECT_EQ(tokenizer.next(), "one");
    // split() continues from the current position and consumes the rest, so a second call returns
    // an empty list.
    EXPECT_EQ(tokenizer.split(), (Tokens{"two", "three", "four"}));
    EXPECT_EQ(tokenizer.split(), Tokens{});
}

TEST(Tokenizer, EmptyTextYieldsNothing) {
    Tokenizer byDefault;
    EXPECT_EQ(byDefault.next(), "");
    EXPECT_EQ(byDefault.rest(), "");
    EXPECT_EQ(byDefault.split(), Tokens{});

    Tokenizer given("", "=");
    EXPECT_EQ(given.next(), "");
    EXPECT_EQ(given.rest(), "");
    EXPECT_EQ(given.split(), Tokens{});
}

TEST(Tokenizer, SettersRewind) {
    Tokenizer tokenizer("a,b c", " ");
    EXPECT_EQ(tokenizer.next(), "a,b");

    // Changing the delimiter goes back to the start of the text. Without the rewind only " c"
    // would be left after "a,b", and "a" could not come out again.
    tokenizer.setDelimiter(",");
    EXPECT_EQ(tokenizer.split(), (Tokens{"a", "b c"}));

    // The comma set earlier still applies, since setString() replaces the text alone.
    tokenizer.setString("x,y");
    EXPECT_EQ(tokenizer.split(), (Tokens{"x", "y"}));

    tokenizer.set("p q", " ");
    EXPECT_EQ(tokenizer.split(), (Tokens{"p", "q"}));

    // After a used-up text, an empty one still answers with nothing.
    tokenizer.setString("");
    EXPECT_EQ(tokenizer.next(), "");
}

TEST(Tokenizer, KeepsItsOwnCopies) {
    std::string text = "left right";
    std::string delimiters = " ";
    Tokenizer tokenizer(text, delimiters);
    // Had the tokenizer kept references, it would now split "changed" at "e" into "chang" and "d".
    text = "changed";
    delimiters = "e";
    EXPECT_EQ(tokenizer.split(), (Tokens{"left", "right"}));

    // Both temporaries are destroyed at the end of this statement, so split() below can only work
    // on copies held by the tokenizer.
    Tokenizer fromTemporaries(std::string("u v"), std::string(" "));
    EXPECT_EQ(fromTemporaries.split(), (Tokens{"u", "v"}));
}

} // namespace

} // namespace cone
