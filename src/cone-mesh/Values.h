// The mesh page's checks of its fields, one value at a time in cone-mesh's
// words: thin calls into the library's table of cone fields
// (<cone/geometry/ConeFields.h>), which cone-mesh reads itself, so that
// both accept the same values and refuse the others in the same words.
#pragma once

#include <cone/geometry/ConeFields.h>

#include <string>

// Each returns false with the usage error's line (without the program's
// name) in `message`, and leaves `message` alone otherwise. `what` names
// the value in the line ("top radius"); the range is the row's named.

// A finite float above 0, read as the mesh files write floats (the radius's).
bool parsePositiveValue(const std::string& what, const std::string& text, float& value,
                        std::string& message);
// A whole number; one out of the range of long long becomes -1 or 2^62, which
// cone::checkConeCount then refuses with the bound it passed.
bool parseCountValue(const std::string& what, const std::string& text, long long& value,
                     std::string& message);
// A finite float at or above 0 (the top radius's: 0 is the apex).
bool parseNonNegativeValue(const std::string& what, const std::string& text, float& value,
                           std::string& message);
// Degrees of the side's sweep: above 0, at most 360.
bool parseSweepValue(const std::string& what, const std::string& text, float& value,
                     std::string& message);
// Any finite float (the start angle's).
bool parseFiniteValue(const std::string& what, const std::string& text, float& value,
                      std::string& message);
// The caps of --caps: "all", "none" or a comma list of "base", "top" and
// "cuts"; sets the shape's three cap switches, the ones not named off.
bool parseCapsValue(const std::string& text, cone::ConeShape& shape, std::string& message);
// "center", "base" or "top".
bool parseOriginValue(const std::string& text, cone::ConeOrigin& origin, std::string& message);
// The up direction: an axis word "x", "y" or "z", which sets `upAxis` and
// clears `direction`, or three finite numbers "X,Y,Z", not all zero, which
// set `direction` (the generator then ignores `upAxis`).
bool parseUpValue(const std::string& text, int& upAxis, float (&direction)[3],
                  std::string& message);
