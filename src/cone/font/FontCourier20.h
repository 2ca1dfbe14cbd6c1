// The overlay's embedded font: a BMFont text descriptor (191 glyphs, ids 32
// to 126 and 160 to 255, monospaced with a 10-pixel advance, line height 20,
// baseline 15) and its 256 x 80 atlas of one byte per texel, 0 or 255, rows
// top first. Generated data: see tools/font. The atlas is under the SIL Open
// Font License 1.1 (OFL.txt in this folder).
#pragma once

namespace cone {

extern const char fontDescriptor[];
extern const unsigned char bitmapCourier20[20480];

} // namespace cone
