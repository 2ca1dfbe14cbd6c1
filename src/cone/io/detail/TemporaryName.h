// Names for a new file beside its target: the target's name, shortened when
// needed, then a random part and ".tmp", so that the name says what it was
// for yet cannot be guessed or taken in advance by anyone else.
#pragma once

#include <cstddef>
#include <string>

namespace cone::detail {

// Letters of the random part: 16 of them from 32 give 80 bits.
constexpr std::size_t RANDOM_LETTERS = 16;

// A fresh name for a file beside `target` (a name within its folder, no
// slash) that fits in `nameLimit` bytes, the folder's file system's limit on
// one name. The target's part is cut at a whole UTF-8 character, so that
// the name stays valid text wherever the target's was. May throw
// std::bad_alloc.
std::string temporaryName(const std::string& target, std::size_t nameLimit);

// Fills `bytes` from the system's random source; without one (which no
// supported system lacks) from the clock, the process and a counter, which
// is still unlikely to repeat though no longer unguessable.
void randomBytes(unsigned char* bytes, std::size_t count) noexcept;

} // namespace cone::detail
