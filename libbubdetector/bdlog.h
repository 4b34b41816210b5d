#pragma once
// One trace line of the detector on the library's own logger: " unit:function:line - text".

#include "rvlog.h"

#define BDLOG(level, unit, function, line)               \
    rvlog::logstream(&rvlog::traceLogger, (level)).out() \
        << " " << (unit) << ":" << (function) << ":" << (line) << " - "
