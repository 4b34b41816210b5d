#include "bdbinding.h"

#include <array>
#include <string_view>
#include <vector>

#include "dynlib.h"
#include "runvel_bind_names.h"

namespace bdbind {
namespace {

constexpr const char* kRunvel = "libRunvel.so";
constexpr const char* kOvap = "libOvap.so";
constexpr std::array<const char*, 6> kOvapNames{"_ovap_free", "_ovap_init",  "_ovap_define_inout",
                                                "_ovap_calc", "_ovap_start", "_ovap_stop"};

struct Entry {
    const char* library;
    const char* name;
    void* fn;
};

struct Table {
    std::vector<Entry> entries;
    Bound bound;

    void* find(std::string_view name) const {
        for (const Entry& e : entries)
            if (name == e.name) return e.fn;
        return nullptr;
    }
};

Table bindAll() {
    Table t;
    for (const char* name : runvel::kBindNames) t.entries.push_back({kRunvel, name, nullptr});
    for (const char* name : kOvapNames) t.entries.push_back({kOvap, name, nullptr});
    // Each target is opened once, at its first entry, and stays loaded for the process.
    sys::BindTargets targets(reinterpret_cast<const void*>(&bindAll));
    for (Entry& e : t.entries) e.fn = targets.symbol(e.library, e.name);
    t.bound.ovapCalc = reinterpret_cast<OvapCalc>(t.find("_ovap_calc"));
    t.bound.adMsgDlg = reinterpret_cast<AdMsgDlg>(t.find("AdMsgDlg"));
    return t;
}

// Filled while the library is being loaded, before any export can run.
const Table g_table = bindAll();

}  // namespace

const Bound& bound() {
    return g_table.bound;
}

}  // namespace bdbind
