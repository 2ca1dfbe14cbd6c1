// The cone's values as cone-mesh takes them from its command line: its
// defaults, its checks and the words of its usage errors. The mesh page of
// the browser build checks its fields with the same functions, so that both
// accept the same values and refuse the others in the same words.
#pragma once

#include <string>

// Defaults of the cone's values (the generator's own start values differ).
constexpr float CONE_MESH_DEFAULT_RADIUS = 1.0f;
constexpr float CONE_MESH_DEFAULT_HEIGHT = 2.0f;
constexpr long long CONE_MESH_DEFAULT_SECTORS = 36;
constexpr long long CONE_MESH_DEFAULT_STACKS = 18;
constexpr bool CONE_MESH_DEFAULT_SMOOTH = true;
constexpr int CONE_MESH_DEFAULT_UP_AXIS = 2;

// Each returns false with the usage error's line (without the program's
// name) in `message`, and leaves `message` alone otherwise.

// A finite float above 0, read as the mesh files write floats.
bool parsePositiveValue(const std::string& what, const std::string& text, float& value,
                        std::string& message);
// A whole number; one out of the range of long long becomes -1 or 2^62, which
// checkCountValue then refuses with the bound it passed.
bool parseCountValue(const std::string& what, const std::string& text, long long& value,
                     std::string& message);
// `value` within minimum ... largest; `largestNote` follows "the largest" in
// the message (" for 36 sectors").
bool checkCountValue(const std::string& what, const std::string& text, long long value,
                     long long minimum, long long largest, const std::string& largestNote,
                     std::string& message);
