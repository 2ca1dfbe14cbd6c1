// A small string splitter: tokens are the maximal runs of characters that are
// not in the delimiter set, so runs of delimiters count as one separator and
// leading or trailing delimiters yield no empty tokens. An empty string from
// next() means the text is used up. The tokenizer keeps its own copies of the
// text and the delimiters.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cone {

// Blank, horizontal tab, vertical tab, newline, carriage return, form feed.
// A character array, so it is ready before any global object's constructor.
inline constexpr char DEFAULT_DELIMITER[] = " \t\v\n\r\f";

class Tokenizer {
public:
    Tokenizer();
    Tokenizer(const std::string& text, const std::string& delimiters);

    // Replaces text and delimiters and rewinds; the last token is kept until
    // the next scan replaces it.
    void set(const std::string& text, const std::string& delimiters);
    void setString(const std::string& text);
    void setDelimiter(const std::string& delimiters);

    std::string next();
    // Everything from the next non-delimiter to the end of the text, inner and
    // trailing delimiters included; the text is used up afterwards.
    std::string rest();
    std::vector<std::string> split();

    void skipDelimiter();
    bool isDelimiter(char c) const;

private:
    std::string buffer;
    std::string token;
    std::string delimiter;
    std::size_t position;
};

} // namespace cone
