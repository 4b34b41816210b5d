#include <cstdio>

#include "runvel.h"
#include "sys.h"

namespace {
// One record per thread: a caller reads it at once, and no other thread can overwrite it
// meanwhile.
thread_local RvDateTime tNow;
thread_local char tDateText[64];
}  // namespace

MV_API RvDateTime* RvNow(void) {
    const sys::LocalTime t = sys::localNow();
    RvDateTime r;
    r.year = t.year;
    r.month = t.month;
    r.day = t.day;
    r.hour = t.hour;
    r.minute = t.minute;
    r.second = t.second;
    r.millisecond = t.millisecond;
    tNow = r;
    return &tNow;
}

MV_API const char* RvDateTimeAsStr(int32_t /*style*/) {
    // Style 10 is the only layout in use; every style gives it.
    const sys::LocalTime t = sys::localNow();
    std::snprintf(tDateText, sizeof tDateText, "%02d%02d%02d_%02d%02d%02d", t.day, t.month,
                  t.year % 100, t.hour, t.minute, t.second);
    return tDateText;
}
