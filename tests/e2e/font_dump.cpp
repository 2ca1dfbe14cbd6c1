// Prints the embedded overlay font as the program reads it, for the
// end-to-end tests to compute which screen pixels a text should light:
//   metrics <lineHeight> <base> <scaleW> <scaleH>
//   glyph <id> <x> <y> <width> <height> <xoffset> <yoffset> <xadvance>   (one per glyph)
//   kerning <first> <second> <amount>                                     (one per pair)
//   atlas                     followed by scaleH rows of scaleW '#' (ink) or '.' characters
#include <iostream>

#include <cone/font/BitmapFont.h>
#include <cone/font/FontCourier20.h>

int main() {
    cone::BitmapFont font;
    font.readDescriptor(cone::fontDescriptor);

    std::cout << "metrics " << font.getLineHeight() << ' ' << font.getBase() << ' '
              << font.getScaleW() << ' ' << font.getScaleH() << '\n';
    for (const auto& [id, g] : font.getGlyphs()) {
        std::cout << "glyph " << id << ' ' << g.x << ' ' << g.y << ' ' << g.width << ' ' << g.height
                  << ' ' << g.xoffset << ' ' << g.yoffset << ' ' << g.xadvance << '\n';
    }
    for (const auto& [pair, amount] : font.getKernings()) {
        std::cout << "kerning " << pair.first << ' ' << pair.second << ' ' << amount << '\n';
    }
    std::cout << "atlas\n";
    for (int row = 0; row < font.getScaleH(); ++row) {
        for (int column = 0; column < font.getScaleW(); ++column) {
            std::cout << (cone::bitmapCourier20[row * font.getScaleW() + column] ? '#' : '.');
        }
        std::cout << '\n';
    }
    return 0;
}
