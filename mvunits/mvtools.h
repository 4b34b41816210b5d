#pragma once
// The process-wide utility instances, file dialogs, groups of a measurement's files, the
// single-instance test and the expert-code entry.

#include <functional>
#include <string>

class oreg_tool;
class oversion_tool;
class ostring_tool;
class o_math;
class o_fft;
class o_mw;
class o_fchar;
class omessage_tool;
class o_timer;
class o_api;
class TLinearRegression;
namespace ui {
class TOpenDialog;
class TSaveDialog;
}  // namespace ui

namespace mvtools {

extern oreg_tool* oreg;
extern oversion_tool* oversion;
extern ostring_tool* ostr;
extern o_math* omath;
extern o_fft* offt;
extern o_mw* omean;
extern o_fchar* ofchar;
extern omessage_tool* omessage;
extern o_timer* otimer;
extern o_api* oapi;
extern ui::TSaveDialog* SaveDialog;
extern ui::TOpenDialog* OpenDialog;
extern TLinearRegression* olinreg;
extern bool mvtools_is_init;

// Creates the instances once; programFile names the module whose settings file is used
// (empty: the running program).
void mvtools_init(const std::string& programFile = {});
void mvtools_free();

std::string del_fileext(const std::string& name);
std::string select_file(const std::string& folder, const std::string& mask);
std::string select_file2(const std::string& title, const std::string& folder,
                         const std::string& mask);
// The dialog filter of select_file for a mask.
std::string file_filter(const std::string& mask);

// Single-instance test: true (after telling the user) when another holder runs already.
bool check_doppelstart();
// Gives the single-instance lock back (the program's end; a test's next run).
void release_doppelstart();

// Whether a file belongs to the measurement whose files are named base: base followed by
// "." and any extensions, or base, one slot digit and a raw-data extension.
bool is_measurement_file(const std::string& fileName, const std::string& base);
// Moves or deletes the files of the measurement that name belongs to (name's folder, name
// without its final extension); folder ends with '/'.
// false when a file could not be moved (it stays where it was).
bool moveallfiles(const std::string& name, const std::string& folder);
void deleteallfiles(const std::string& name);
// Deletes the files in folder whose extension is exactly extension (dot and case count).
void deleteallfiles_ext(const std::string& extension, const std::string& folder);

// Asks for the expert code; true when it was accepted.
bool morvapw();
// The expert-code dialog behind morvapw; until the shell installs it, the answer is no.
void set_expert_code_entry(std::function<bool()> entry);

}  // namespace mvtools
