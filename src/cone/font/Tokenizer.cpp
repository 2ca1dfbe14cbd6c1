// Scanning works on byte positions into the tokenizer's own copy of the text.
#include <cone/font/Tokenizer.h>

namespace cone {

Tokenizer::Tokenizer() : delimiter(DEFAULT_DELIMITER), position(0) {}

Tokenizer::Tokenizer(const std::string& text, const std::string& delimiters)
    : buffer(text), delimiter(delimiters), position(0) {}

void Tokenizer::set(const std::string& text, const std::string& delimiters) {
    buffer = text;
    delimiter = delimiters;
    position = 0;
}

void Tokenizer::setString(const std::string& text) {
    buffer = text;
    position = 0;
}

// Rewinding means tokens already read come back, split by the new set.
void Tokenizer::setDelimiter(const std::string& delimiters) {
    delimiter = delimiters;
    position = 0;
}

// With text "a==b" and delimiter "=", successive calls give "a", "b", then an empty string.
std::string Tokenizer::next() {
    if (buffer.empty()) {
        return std::string();
    }
    // Characters are appended below, so a leftover token would become a prefix of this one.
    token.clear();
    skipDelimiter();
    // The delimiter that ends the token stays; the next scan skips it.
    while (position < buffer.size() && !isDelimiter(buffer[position])) {
        token += buffer[position];
        ++position;
    }
    return token;
}

std::string Tokenizer::rest() {
    if (buffer.empty()) {
        return std::string();
    }
    skipDelimiter();
    if (position < buffer.size()) {
        token = buffer.substr(position);
        position = buffer.size();
    } else {
        // Without this, the previous token would be returned again at the end of the text.
        token.clear();
    }
    return token;
}

// Starts at the current position, so tokens already taken by next() are not included, and a second
// call gives an empty list until a setter rewinds.
std::vector<std::string> Tokenizer::split() {
    std::vector<std::string> tokens;
    for (std::string t = next(); !t.empty(); t = next()) {
        tokens.push_back(t);
    }
    return tokens;
}

void Tokenizer::skipDelimiter() {
    while (position < buffer.size() && isDelimiter(buffer[position])) {
        ++position;
    }
}

bool Tokenizer::isDelimiter(char c) const {
    // An empty delimiter set matches nothing, which makes the whole text one token.
    return delimiter.find(c) != std::string::npos;
}

} // namespace cone
