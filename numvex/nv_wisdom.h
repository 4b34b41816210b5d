#pragma once
// Transform plans measured once per machine, kept as FFTW wisdom in the user's cache folder.
//
// A measured plan is chosen by timings, so two processes measuring for themselves may pick
// different algorithms, and with them other last bits of every result. Plans made once with
// FFTW_PATIENT for the fixed layouts Numvex runs (re and im as the halves of one block, both
// directions, 1024 and 2048 points; and the interleaved transforms the benchmarks compare
// with) and imported by every process with FFTW_WISDOM_ONLY
// give one plan, so one bit pattern, in every process of the machine. Without the file, or
// with a damaged file or one made elsewhere, every process plans by estimate as before.

#include <filesystem>
#include <string>
#include <vector>

#include "mv_export.h"

namespace nv_wisdom {

// "$XDG_CACHE_HOME/numvex/fftwf-wisdom-2", else "$HOME/.cache/numvex/fftwf-wisdom-2" (the
// file's format in its name); empty when neither is set.
MV_CLASS_API std::filesystem::path file();

// Imports the wisdom file into this process unless a transform was planned here already
// (a process never mixes plans of both kinds). True when this process plans from it.
MV_CLASS_API bool load();

// True when this process plans from the file already.
MV_CLASS_API bool loaded();

// True when the file at path is whole, made on this machine and holds a plan for every
// fixed layout. Checking imports it: for a process of its own (the maker).
MV_CLASS_API bool valid(const std::filesystem::path& path);

// Plans every fixed layout with FFTW_PATIENT in this process, several times, keeps of each
// layout the plan that runs fastest here (so that a busy moment of the machine does not
// leave a slower plan), and writes the wisdom to path through a temporary file renamed into
// place (in a folder that is there: a folder removed meanwhile is not made again), so a reader
// sees the old file or the whole new one. For a process of its own: its planner then holds
// measured plans.
MV_CLASS_API bool make(const std::filesystem::path& path);

// The plans of each file (whole, of this machine), layout by layout timed in turns with the
// other files' plans of that layout as the maker times its candidates: of each fixed layout
// its name and each file's least time of one transform, in seconds. Empty when a file is not
// whole or not of this machine. For a process of its own (a bench).
struct LayoutTimes {
    std::string layout;
    std::vector<double> seconds;
};
MV_CLASS_API std::vector<LayoutTimes> timePlans(const std::vector<std::filesystem::path>& files);

// True when the file at path can be written (its folder made, a file created there and
// removed); else false with why.
MV_CLASS_API bool storable(const std::filesystem::path& path, std::string& why);

// The machine line the file carries: host, processor (brand, family, model, stepping and
// feature bits) and FFTW version.
MV_CLASS_API std::string machine();

}  // namespace nv_wisdom
