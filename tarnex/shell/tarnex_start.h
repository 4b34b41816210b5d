#pragma once
// The program's start-up and its message loop (the entry routine without the view).

#include <cstdint>
#include <string>
#include <unordered_set>

namespace tarnex_start {

// What standard error gets of the libraries' trace records (Pavo, the SDK, the bubble detector):
// warnings and errors, and the informational lines once each (a text seen before, its numbers
// aside, is left out), in UTF-8; the byte dumps and step traces of every exchange (TRACE, DBG)
// stay out. The trace log files of the libraries are not touched by this.
class trace_filter {
  public:
    // The line to write (with its line end), or empty when the record is left out.
    std::string line(const char* record);

  private:
    std::unordered_set<std::string> seen_;
};

// Start-up up to the message loop: 0 when the program is ready, 1 when another instance runs.
int32_t startup();
// startup(), then the message loop until the main form closes; the exit code.
int run();

}  // namespace tarnex_start
