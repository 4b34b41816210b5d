#include "rvlog.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "sys.h"

namespace rvlog {

rvlogger traceLogger;

const char* levelName(int32_t level) {
    static const char* const names[] = {"INFO", "WARN", "TRACE", "ERR", "DBG"};
    if (level < 0 || level > 4) return "";
    return names[level];
}

std::string baseName(const char* path) {
    if (!path) return {};
    const char* cut = nullptr;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') cut = p;
    return cut ? std::string(cut + 1) : std::string(path);
}

void rvlogger::Init(int32_t mode, const char* fileName, LoggingCallback callback) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (initialised_) return;
    mode_ = mode;
    fileName_ = fileName ? fileName : "";
    callback_ = callback;
    initialised_ = true;
}

void rvlogger::SetCallback(LoggingCallback callback) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    mode_ = Callback;
    fileName_.clear();
    callback_ = callback;
    initialised_ = true;
}

std::string rvlogger::fileName() const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return fileName_;
}

void rvlogger::write(int32_t level, std::string text) {
    try {
        std::lock_guard<std::recursive_mutex> g(lock_);
        if (!initialised_) {
            WriteDefault(level, text);
        } else if (mode_ == File) {
            WriteToFile(level, text);
        } else if (mode_ == Callback) {
            WriteToCallback(level, text);
        } else {
            WriteDefault(level, text);
        }
    } catch (...) {
        // A trace line never fails for its writer.
    }
}

void rvlogger::assemble(std::ostream& out, int32_t level, const std::string& text) {
    const sys::LocalTime t = sys::localNow();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d %02d:%02d:%02d ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    out << stamp << levelName(level) << ":" << static_cast<long>(::getpid()) << " " << text;
}

void rvlogger::WriteDefault(int32_t level, const std::string& text) {
    format_.str(std::string());
    format_.clear();
    assemble(format_, level, text);
    const std::string record = format_.str();
    std::printf("%s", record.c_str());
    std::fflush(stdout);
}

void rvlogger::WriteToFile(int32_t level, const std::string& text) {
    if (fileName_.empty()) {
        const sys::LocalTime t = sys::localNow();
        char name[64];
        std::snprintf(name, sizeof name, "log-%02d-%02d-%02d_%02d-%02d-%02d.rvlog", t.year, t.month,
                      t.day, t.hour, t.minute, t.second);
        fileName_ = name;
    }
    file_.clear();
    // A FIFO or device in the log's place would hold every thread that logs.
    if (!sys::claimFile(sys::pathFromCp1252(fileName_))) return;
    file_.open(sys::pathFromCp1252(fileName_), std::ios::out | std::ios::app | std::ios::ate);
    if (!file_.is_open()) return;  // this record is lost; the next one tries again
    assemble(file_, level, text);
    file_.flush();
    file_.close();
}

void rvlogger::WriteToCallback(int32_t level, const std::string& text) {
    format_.str(std::string());
    format_.clear();
    assemble(format_, level, text);
    if (!callback_) return;
    const std::string record = format_.str();
    callback_(record.c_str());
}

logstream::logstream(rvlogger* logger, int32_t level)
    : std::stringstream(std::ios::in | std::ios::out), logger_(logger), level_(level) {}

logstream::~logstream() {
    if (!logger_) return;
    try {
        std::string text = str();
        const auto zero = text.find('\0');
        if (zero != std::string::npos) text.resize(zero);
        logger_->write(level_, std::move(text));
    } catch (...) {
    }
}

}  // namespace rvlog
