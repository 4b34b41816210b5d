#pragma once
// Trace logger: one record per trace line, to standard output, a log file or a host callback.

#include <cstdint>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace rvlog {

// Host function that takes one finished record (zero-terminated 8-bit text, no line break).
using LoggingCallback = void (*)(const char*);

enum Level : int32_t { INFO = 0, WARN = 1, TRACE = 2, ERR = 3, DBG = 4 };

// Name of a level in the record; only 0..4 are valid.
const char* levelName(int32_t level);

// Part of a source path behind its last separator ('\' or '/'), or the whole path.
std::string baseName(const char* path);

class rvlogger {
  public:
    enum Mode : int32_t { StdOut = 0, File = 1, Callback = 2 };

    rvlogger() = default;
    rvlogger(const rvlogger&) = delete;
    rvlogger& operator=(const rvlogger&) = delete;

    // The first call stores mode, file name and callback; later calls change nothing.
    void Init(int32_t mode, const char* fileName, LoggingCallback callback);
    // Re-initialises in callback mode with an empty file name, whatever the state.
    void SetCallback(LoggingCallback callback);
    // Builds and delivers one record; never reports anything to the writer.
    void write(int32_t level, std::string text);

    // File name the file sink uses (empty until its first record when none was given).
    std::string fileName() const;

  private:
    void WriteDefault(int32_t level, const std::string& text);
    void WriteToFile(int32_t level, const std::string& text);
    void WriteToCallback(int32_t level, const std::string& text);
    void assemble(std::ostream& out, int32_t level, const std::string& text);

    int32_t mode_ = StdOut;
    std::string fileName_;
    LoggingCallback callback_ = nullptr;
    mutable std::recursive_mutex lock_;
    std::ofstream file_;
    std::ostringstream format_;
    bool initialised_ = false;
};

// The logger of the library that links this unit (each shared library has its own).
extern rvlogger traceLogger;

// Line stream of one trace line; its end hands the collected text to the logger.
class logstream : public std::stringstream {
  public:
    logstream(rvlogger* logger, int32_t level);
    ~logstream() override;
    logstream(const logstream&) = delete;
    logstream& operator=(const logstream&) = delete;

    std::ostream& out() { return *this; }

  private:
    rvlogger* logger_;
    int32_t level_;
};

}  // namespace rvlog

// One trace line at `level` to `logger` with the caller's source file, function tag and line:
//   RVLOG_TO(myLogger, rvlog::ERR, "LVX_Write") << "text";
#define RVLOG_TO(logger, level, tag)           \
    rvlog::logstream(&(logger), (level)).out() \
        << " " << rvlog::baseName(__FILE__) << ":" << (tag) << ":" << __LINE__ << " - "
#define RVLOG(level, tag) RVLOG_TO(rvlog::traceLogger, level, tag)
