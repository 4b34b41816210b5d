/*
 * Controls playback volume and mute through one element of ALSA's simple mixer. rvaudio_init opens
 * the "default" card and keeps the mixer and the chosen element in two globals, which the volume
 * and mute calls then use until rvaudio_free clears them. Each exported call holds the same lock
 * while it works, so calls from several threads take turns, and each runs inside guardExport with
 * -1 as its failure value.
 */
#include "volumo.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <mutex>
#include <string>

#include "export_guard.h"

namespace {

std::mutex g_lock;
snd_mixer_t* g_mixer = nullptr;
snd_mixer_elem_t* g_elem = nullptr;

// ALSA reports a missing card on standard error; the result code says it already.
void quiet(const char*, int, const char*, int, const char*, ...) {}

// Call with g_lock held. The element belongs to the mixer and dies with it, so both pointers are
// cleared together.
void closeMixer() {
    if (g_mixer) snd_mixer_close(g_mixer);
    g_mixer = nullptr;
    g_elem = nullptr;
}

// "Master" when the card has it, else its first control with a playback volume.
snd_mixer_elem_t* masterElement(snd_mixer_t* m) {
    snd_mixer_elem_t* first = nullptr;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(m); e; e = snd_mixer_elem_next(e)) {
        if (!snd_mixer_selem_is_active(e) || !snd_mixer_selem_has_playback_volume(e)) continue;
        if (std::string(snd_mixer_selem_get_name(e)) == "Master") return e;
        if (!first) first = e;
    }
    return first;
}

}  // namespace

MV_API int32_t rvaudio_init(void) {
    return sys::guardExport<int32_t>(-1, "rvaudio_init", [] {
        std::lock_guard<std::mutex> g(g_lock);
        // A repeated start drops the old mixer first; if the new one then fails, none is left.
        closeMixer();
        snd_lib_error_set_handler(&quiet);
        snd_mixer_t* m = nullptr;
        if (snd_mixer_open(&m, 0) < 0) return -1;
        if (snd_mixer_attach(m, "default") < 0 ||
            snd_mixer_selem_register(m, nullptr, nullptr) < 0 || snd_mixer_load(m) < 0) {
            snd_mixer_close(m);
            return -1;
        }
        snd_mixer_elem_t* e = masterElement(m);
        if (!e) {
            snd_mixer_close(m);
            return -1;
        }
        // Stored only after all steps succeeded, so g_elem is never set without its mixer.
        g_mixer = m;
        g_elem = e;
        return 0;
    });
}

MV_API int32_t rvaudio_free(void) {
    return sys::guardExport<int32_t>(-1, "rvaudio_free", [] {
        std::lock_guard<std::mutex> g(g_lock);
        closeMixer();
        return 0;
    });
}

MV_API int32_t rvaudio_get_volume(void) {
    return sys::guardExport<int32_t>(-1, "rvaudio_get_volume", [] {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_elem) return -1;
        long lo = 0, hi = 0, v = 0;
        // An empty range would make the percentage below divide by zero.
        if (snd_mixer_selem_get_playback_volume_range(g_elem, &lo, &hi) < 0 || hi <= lo) return -1;
        if (snd_mixer_selem_get_playback_volume(g_elem, SND_MIXER_SCHN_FRONT_LEFT, &v) < 0)
            return -1;
        return static_cast<int32_t>(std::lround(100.0 * double(v - lo) / double(hi - lo)));
    });
}

MV_API int32_t rvaudio_set_volume(int32_t volume) {
    return sys::guardExport<int32_t>(-1, "rvaudio_set_volume", [volume] {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_elem) return -1;
        long lo = 0, hi = 0;
        if (snd_mixer_selem_get_playback_volume_range(g_elem, &lo, &hi) < 0 || hi <= lo) return -1;
        const double p = std::clamp(volume, 0, 100) / 100.0;
        // With a range of 0 to 87, 30 percent is 26.1, stored as 26, which reads back as 29.9,
        // rounded to 30. Coarser ranges can read back slightly off.
        const long v = lo + std::lround(p * double(hi - lo));
        return snd_mixer_selem_set_playback_volume_all(g_elem, v) < 0 ? -1 : 0;
    });
}

MV_API int32_t rvaudio_get_mute(void) {
    return sys::guardExport<int32_t>(-1, "rvaudio_get_mute", [] {
        std::lock_guard<std::mutex> g(g_lock);
        // A control without a mute switch fails here, though its volume can still work.
        if (!g_elem || !snd_mixer_selem_has_playback_switch(g_elem)) return -1;
        int on = 1;
        if (snd_mixer_selem_get_playback_switch(g_elem, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
            return -1;
        // ALSA's switch is 1 when sound is on, the reverse of mute.
        return on ? 0 : 1;
    });
}

MV_API int32_t rvaudio_set_mute(int32_t mute) {
    return sys::guardExport<int32_t>(-1, "rvaudio_set_mute", [mute] {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_elem || !snd_mixer_selem_has_playback_switch(g_elem)) return -1;
        return snd_mixer_selem_set_playback_switch_all(g_elem, mute ? 0 : 1) < 0 ? -1 : 0;
    });
}
