// The cone's values as cone-mesh takes them from its command line: its
// defaults, its checks and the words of its usage errors. The mesh page of
// the browser build checks its fields with the same functions, so that both
// accept the same values and refuse the others in the same words.
#pragma once

#include <cone/geometry/Cone.h>

#include <string>

// Defaults of the cone's values (the generator's own start values differ).
constexpr float CONE_MESH_DEFAULT_RADIUS = 1.0f;
constexpr float CONE_MESH_DEFAULT_HEIGHT = 2.0f;
constexpr long long CONE_MESH_DEFAULT_SECTORS = 36;
constexpr long long CONE_MESH_DEFAULT_STACKS = 18;
constexpr bool CONE_MESH_DEFAULT_SMOOTH = true;
constexpr int CONE_MESH_DEFAULT_UP_AXIS = 2;
// The shape's defaults are the generator's own (ConeShape): today's cone.
constexpr float CONE_MESH_DEFAULT_TOP_RADIUS = 0.0f;
constexpr float CONE_MESH_DEFAULT_SWEEP = 360.0f;
constexpr float CONE_MESH_DEFAULT_START = 0.0f;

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

// A finite float at or above 0 (the top radius: 0 is the apex).
bool parseNonNegativeValue(const std::string& what, const std::string& text, float& value,
                           std::string& message);
// Degrees of the side's sweep: above 0, at most 360.
bool parseSweepValue(const std::string& what, const std::string& text, float& value,
                     std::string& message);
// Any finite float (the start angle in degrees).
bool parseFiniteValue(const std::string& what, const std::string& text, float& value,
                      std::string& message);
// The caps of --caps: "all", "none" or a comma list of "base", "top" and
// "cuts"; sets the shape's three cap switches, the ones not named off.
bool parseCapsValue(const std::string& text, cone::ConeShape& shape, std::string& message);
// "center", "base" or "top".
bool parseOriginValue(const std::string& text, cone::ConeOrigin& origin, std::string& message);
// The up direction: an axis word "x", "y" or "z" (any case), which sets
// `upAxis` and clears `direction`, or three finite numbers "X,Y,Z", not all
// zero, which set `direction` (the generator then ignores `upAxis`).
bool parseUpValue(const std::string& text, int& upAxis, float (&direction)[3],
                  std::string& message);
