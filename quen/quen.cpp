// Exports of the calculation library: three calculation instances, one per board slot.

#include "quen.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "c_quen.h"
#include "export_guard.h"
#include "raw_frame_layout.h"

namespace {

constexpr int32_t slots = 3;
constexpr int32_t res_refused = 200;
constexpr std::size_t statusbyte = rawframe::head::ProbeStatusC1.offset;
constexpr uint8_t status_virtual = 50;  // "no probe"

std::array<std::unique_ptr<c_quen>, slots> quen_arr;
// Held shared by every calculation, its callback included, and exclusively while the instances
// are made or freed: a reading thread never finds its instance (or the callback's data) gone.
std::shared_mutex quen_lock;
std::array<std::atomic<bool>, slots> dsk_virtualdevarr{};
std::atomic<p_callbackproc> callbackproc{nullptr};

c_quen* instance(int32_t devid) {
    if (devid < 0 || devid >= slots) return nullptr;
    return quen_arr[static_cast<std::size_t>(devid)].get();
}

}  // namespace

MV_API int32_t _quen_init(void) {
    return sys::guardExport<int32_t>(-1, "_quen_init", [] {
        callbackproc.store(nullptr);
        std::unique_lock lock(quen_lock);
        int32_t result = 0;
        for (int32_t s = 0; s < slots; ++s) {
            auto& q = quen_arr[static_cast<std::size_t>(s)];
            q = std::make_unique<c_quen>();
            dsk_virtualdevarr[static_cast<std::size_t>(s)].store(false);
            // Weighted by slot + 1 so that a failure of slot 0 shows.
            result += q->setup(s) * (s + 1) * 1000;
        }
        return result;
    });
}

MV_API void _quen_free(void) {
    sys::guardVoid("_quen_free", [] {
        callbackproc.store(nullptr);
        std::unique_lock lock(quen_lock);
        for (auto& q : quen_arr) q.reset();
    });
}

MV_API int32_t _quen_reset(int32_t devid) {
    return sys::guardExport<int32_t>(-1, "_quen_reset", [&] {
        // Alone: a slot is reset while the other slots' threads compute (a board that joins a
        // running measurement), one of which may still compute it as a virtual device.
        std::unique_lock lock(quen_lock);
        c_quen* q = instance(devid);
        if (!q) return -1;
        q->reset();
        return 0;
    });
}

MV_API void _quen_setvirtualdevice(int32_t devid, bool virtualdev) {
    if (devid < 0 || devid >= slots) return;
    dsk_virtualdevarr[static_cast<std::size_t>(devid)].store(virtualdev);
}

MV_API int32_t _quen_setpara(int32_t devid, const float* Pin) {
    return sys::guardExport<int32_t>(2, "_quen_setpara", [&] {
        std::shared_lock lock(quen_lock);
        c_quen* q = instance(devid);
        if (!q || !Pin) return -1;
        return q->atomicpara.setit(Pin) + 2;
    });
}

MV_API int32_t _quen_setCallbackproc(p_callbackproc CBP) {
    callbackproc.store(CBP);
    return CBP ? 0 : 1;
}

MV_API RB_Handle _quen_RBhandle(int32_t devid, uint32_t* Pseclen, uint32_t* Pbytelen) {
    std::shared_lock lock(quen_lock);
    c_quen* q = instance(devid);
    if (!q) return nullptr;
    if (Pseclen) *Pseclen = q->RB.seclen;
    if (Pbytelen) *Pbytelen = q->RB.bytelen;
    return q->RB.handle;
}

MV_API int32_t _quen_RBPosi(int32_t devid, int32_t* phise, int32_t* psumsec, int32_t* psumhead,
                            int32_t* phead) {
    std::shared_lock lock(quen_lock);
    c_quen* q = instance(devid);
    if (!q) return -1;
    if (phise) *phise = q->RB.hipos;
    if (psumsec) *psumsec = q->RB.sumpos;
    if (psumhead) *psumhead = q->RB.sumheadpos;
    if (phead) *phead = q->RB.headpos;
    return 0;
}

MV_API int32_t _quen_calc(int32_t devid, bool simul, const uint8_t* Ph, const uint16_t* PI,
                          const uint16_t* PQ) {
    return sys::guardExport<int32_t>(1, "_quen_calc", [&] {
        std::shared_lock lock(quen_lock);
        c_quen* q = instance(devid);
        if (!q || !Ph || !PI || !PQ) return res_refused;
        const int32_t r = q->calc(simul, Ph, PI, PQ);
        if (devid == 0) {
            // Virtual slots are computed from slot 0's frame with "no probe" as their status.
            for (int32_t s = 1; s < slots; ++s) {
                c_quen* v = instance(s);
                if (!v || !dsk_virtualdevarr[static_cast<std::size_t>(s)].load()) continue;
                std::array<uint8_t, ut_quen::headlen> head;
                std::memcpy(head.data(), Ph, head.size());
                head[statusbyte] = status_virtual;
                v->calc(simul, head.data(), PI, PQ);
            }
        }
        if (p_callbackproc cb = callbackproc.load())
            cb(static_cast<uint8_t>(devid), &q->outarr[0][0]);
        return r;
    });
}
