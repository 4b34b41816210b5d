#pragma once
// The folder of the running test program, wherever it was started from (a copied build tree
// too; for a program run from a folder of its own, the folder it was built in); pictures kept
// for a look go beside it, never into the folder it was compiled for.

#include <filesystem>
#include <string>

namespace mvtest {

std::filesystem::path programFolder();

// A copy of a picture for a look, named `name`, beside the running test program's folder
// (failures to copy are ignored: the picture is only for the reader).
void keepPicture(const std::filesystem::path& png, const std::string& name);

}  // namespace mvtest
