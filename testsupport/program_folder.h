#pragma once
// The folder of the running test program, wherever it was started from (a copied build tree
// too); pictures kept for a look go beside it, never into the folder it was compiled for.

#include <filesystem>

namespace mvtest {

std::filesystem::path programFolder();

}  // namespace mvtest
