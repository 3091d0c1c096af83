#pragma once
// Where the benchmark figures write their files.
#include <filesystem>
#include <string>

// An empty folder `name` for a figure's files, inside a folder of this
// process's own that mkdtemp made in the temporary folder: two benchmarks
// at once never share one. What it held before is removed; the process's
// folder goes, with everything in it, when the program ends. Throws
// std::runtime_error when the folder cannot be made.
std::filesystem::path scratchFolder(const std::string& name);
