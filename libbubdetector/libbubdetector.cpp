// The detector's exports. No exception leaves an export; a null handle is refused.

#include "libbubdetector.h"

#include <locale.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <string_view>

#include "bddataobj.h"
#include "bdlog.h"

namespace {

constexpr std::string_view kVersion =
    "Version: "
    "3.0.1.21102"
    " Build Date: "
    "3.12.04.2021"
    " Build Note: "
    "Bubble Detector Algorithm";

// The cast is only valid for a pointer that came from BDT_CreateDataObj and has not been
// destroyed; nothing beyond null can be detected here.
BDDataObj* obj(BDT_HANDLE h) {
    return static_cast<BDDataObj*>(h);
}

void logFailure(const char* function, const char* what) {
    BDLOG(rvlog::ERR, "libBubDetector", function, 0) << "unexpected failure: " << what << "\n";
}

// Runs `body` for a valid handle: `refused` for a null one, `failed` when it throws.
template <class R, class F>
R guarded(const char* function, BDT_HANDLE h, R refused, R failed, F&& body) noexcept {
    // A null handle is refused without a log line. The two results are separate so that a caller
    // can tell -2989 (no object) from -2990 (the body threw).
    if (!h) return refused;
    try {
        return body(*obj(h));
    } catch (const std::exception& e) {
        logFailure(function, e.what());
    } catch (...) {
        logFailure(function, "unknown exception");
    }
    return failed;
}

// Variant for exports without a result: guarded() needs a value to return, so the body is wrapped
// to give a dummy 0.
template <class F>
void guardedVoid(const char* function, BDT_HANDLE h, F&& body) noexcept {
    guarded<int>(function, h, 0, 0, [&](BDDataObj& o) {
        body(o);
        return 0;
    });
}

// The text of the calling thread's last system error, in English.
std::string lastErrorText(int code) {
    if (code == 0) return "no error";
    // Made once, on first use, and kept for the life of the process. With it the text does not
    // depend on the locale the host has set.
    static const locale_t english = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // Without a locale object strerror_l cannot be called, so the text falls back to the process
    // locale.
    if (!english) return std::strerror(code);
    return strerror_l(code, english);
}

// Only -2999 uses lastError; every other code has a fixed text, and unlisted codes share the
// default one.
std::string errorText(int32_t code, int lastError) {
    switch (code) {
        case 0:
            return "BDT: ok";
        case -2999:
            return lastErrorText(lastError);
        case -2998:
            return "BDT: file not found";
        case -2997:
            return "BDT: file already exists";
        case -2996:
            return "BDT: file version information string is zero";
        case -2994:
            return "BDT: Check option failed.";
        case -2993:
            return "BDT: Raw data has wrong format. The last 4 bytes of the header are not equal "
                   "0xFE.";
        case -2992:
            return "BDT: Errors/warnings occurred during flow measurement. Please check the error "
                   "bytes for futher "
                   "details!";
        case -2991:
            return "BDT: Flow measuring failed";
        case -2990:
            return "BDT: Processing raw data failed by undefined error";
        case -2989:
            return "BDT: LibBDT must be initialized before any use";
        default:
            return "BDT: Undefined error code";
    }
}

// Zero-fills `size` bytes and copies at most that many of `text`; the count copied.
int32_t copyText(std::string_view text, char* buffer, size_t size) {
    // Clearing the whole buffer first supplies the terminator for any text shorter than size, and
    // leaves no remains of earlier content behind it.
    std::memset(buffer, 0, size);
    const size_t n = std::min(text.size(), size);
    std::memcpy(buffer, text.data(), n);
    return static_cast<int32_t>(n);
}

}  // namespace

MV_API BDT_HANDLE BDT_CreateDataObj(void) {
    try {
        // The caller owns the object until BDT_DestroyDataObj. A throwing constructor is logged
        // and gives a null handle, which the other exports then refuse.
        return new BDDataObj;
    } catch (const std::exception& e) {
        logFailure("BDT_CreateDataObj", e.what());
    } catch (...) {
        logFailure("BDT_CreateDataObj", "unknown exception");
    }
    return nullptr;
}

MV_API void BDT_DestroyDataObj(BDT_HANDLE h) {
    // The output list, option array and bubble pointers handed out for this handle point into the
    // object and end with it.
    guardedVoid("BDT_DestroyDataObj", h, [&](BDDataObj& o) { delete &o; });
}

MV_API void BDT_SetID(BDT_HANDLE h, int32_t id) {
    guardedVoid("BDT_SetID", h, [&](BDDataObj& o) { o.setId(id); });
}

MV_API int32_t BDT_ProcessBubbleRawData(BDT_HANDLE h, const uint8_t* frame, BDBubbleOutput* out) {
    return guarded("BDT_ProcessBubbleRawData", h, BDT_ERR_NOT_INITIALISED, BDT_ERR_UNDEFINED,
                   [&](BDDataObj& o) {
                       // A null frame or record gives -2990 before the object is touched.
                       return frame && out ? o.processBubble(frame, out) : BDT_ERR_UNDEFINED;
                   });
}

MV_API int32_t BDT_ProcessFlowRawData(BDT_HANDLE h, const uint8_t* frame, BDFlowOutput* out) {
    return guarded(
        "BDT_ProcessFlowRawData", h, BDT_ERR_NOT_INITIALISED, BDT_ERR_UNDEFINED,
        [&](BDDataObj& o) { return frame && out ? o.processFlow(frame, out) : BDT_ERR_UNDEFINED; });
}

MV_API int32_t BDT_Execute(BDT_HANDLE h, const float* options, float* count) {
    return guarded("BDT_Execute", h, BDT_ERR_NOT_INITIALISED, BDT_ERR_UNDEFINED, [&](BDDataObj& o) {
        // Only the options pointer is tested here; count is passed on as it is.
        return options ? o.execute(options, count) : BDT_ERR_UNDEFINED;
    });
}

MV_API int32_t BDT_ReinitOpts(BDT_HANDLE h, const float* options) {
    return guarded(
        "BDT_ReinitOpts", h, BDT_ERR_NOT_INITIALISED, BDT_ERR_UNDEFINED,
        [&](BDDataObj& o) { return options ? o.reinitOpts(options) : BDT_ERR_UNDEFINED; });
}

MV_API void BDT_ClearBubbleCurrentFrame(BDT_HANDLE h) {
    guardedVoid("BDT_ClearBubbleCurrentFrame", h, [&](BDDataObj& o) { o.clearBubbles(); });
}

MV_API BDBubble* BDT_GetBubble(BDT_HANDLE h, int32_t index) {
    // The result type is spelled out because two nullptr arguments would make the compiler deduce
    // nullptr_t for it.
    return guarded<BDBubble*>("BDT_GetBubble", h, nullptr, nullptr,
                              [&](BDDataObj& o) { return o.bubble(index); });
}

MV_API BDBubble* BDT_GetFndBubDataPtr(BDT_HANDLE h) {
    // The plain getters need no guard, since the accessors they call only return pointers and
    // cannot throw. Whether this one is null depends on everHeld_, not on the present count, so a
    // pointer does not prove that there are bubbles. It points into a vector and goes stale when
    // that reallocates.
    return h ? obj(h)->foundBubbles() : nullptr;
}

MV_API float** BDT_GetOutputDataPtr(BDT_HANDLE h) {
    return h ? obj(h)->outputList() : nullptr;
}

MV_API float* BDT_GetOptDataAsArray(BDT_HANDLE h) {
    // This is the object's own array, not a copy: writing through it changes the array at once,
    // but the current and table values do not follow by themselves.
    return h ? obj(h)->optionArray() : nullptr;
}

MV_API float* BDT_GetIPtr(BDT_HANDLE h) {
    // The same pointer as entry 0 of the list from BDT_GetOutputDataPtr.
    return h ? obj(h)->outputList()[OutI] : nullptr;
}

MV_API float* BDT_GetQPtr(BDT_HANDLE h) {
    return h ? obj(h)->outputList()[OutQ] : nullptr;
}

MV_API void BDT_InitOvapOutputDataPtr(BDT_HANDLE h, float** pointers, int32_t count) {
    guardedVoid("BDT_InitOvapOutputDataPtr", h,
                [&](BDDataObj& o) { o.setOvapOutputs(pointers, count); });
}

MV_API float** BDT_GetOvapOutputDataPtr(BDT_HANDLE h) {
    // Null as long as the list of pointers is empty.
    return h ? obj(h)->ovapOutputs() : nullptr;
}

MV_API int32_t BDT_GetErrorString(int32_t code, char* text, int32_t* length) {
    const int lastError = errno;  // before anything here can change it
    int32_t n = 0;
    try {
        // The text is built before copyText() clears the buffer, so if building it throws, the
        // caller's buffer is unchanged and the length is 0.
        if (text) n = copyText(errorText(code, lastError), text, BDT_ERROR_TEXT_SIZE);
    } catch (...) {
        n = 0;
    }
    if (length) *length = n;
    return n;
}

MV_API int32_t BDT_Version(char* text) {
    // The text has 83 characters, so 83 is returned and the other 45 of the 128 bytes stay zero.
    return text ? copyText(kVersion, text, BDT_VERSION_TEXT_SIZE) : 0;
}

MV_API void BDT_SetLogCallback(BDT_LOG_CALLBACK callback) {
    // The logger is shared, so the callback serves every detector object and not a single handle.
    rvlog::traceLogger.SetCallback(callback);
}
