// The float reading of the output layer (MeshOutput.h) under the names that
// cone-mesh's values (src/cone-mesh/Values.cpp) still use.
#pragma once

#include <cone/meshfile/detail/MeshOutput.h>

namespace cone {

using detail::FloatReadResult;
using detail::readFloat;

} // namespace cone
