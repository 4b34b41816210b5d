#pragma once
// A function that a lower layer calls and a higher layer fills when it is loaded, so that each
// layer links alone with the layers below it. Unfilled, a call does nothing and answers R{},
// and standard error names the entry once.
//
// Every entry is listed beside its declaration with SEAM_LISTED: the list (seam_entries) is
// what a program can check once all its layers are loaded.

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

struct seam_record {
    const char* name;
    const void* entry;
    bool (*filled)();
};

namespace seam_detail {
inline std::vector<seam_record>& records() {
    static std::vector<seam_record> all;
    return all;
}
// Made in every unit that sees the entry, before main; it only reads the entry later, so it
// needs no order against the unit that fills it.
struct listing {
    listing(const char* name, const void* entry, bool (*filled)()) {
        for (const seam_record& x : records())
            if (x.entry == entry) return;
        records().push_back({name, entry, filled});
    }
};
}  // namespace seam_detail

// The records of every entry listed in the program, one per entry, complete once the program's
// static objects are made.
inline const std::vector<seam_record>& seam_entries() {
    return seam_detail::records();
}

#define SEAM_LISTED_AS(id, entry)                                   \
    static const seam_detail::listing id##_listed(#entry, &(entry), \
                                                  [] { return (entry).fill != nullptr; })
#define SEAM_LISTED(entry) SEAM_LISTED_AS(entry, entry)

// Says once per entry that a call went to an entry nothing filled.
inline void seam_unfilled(const void* entry) {
    static std::mutex m;
    static std::set<const void*> told;
    const std::lock_guard g(m);
    if (!told.insert(entry).second) return;
    const char* name = "(not listed)";
    for (const seam_record& r : seam_entries())
        if (r.entry == entry) name = r.name;
    std::fprintf(stderr, "tarnex: nothing fills the entry %s; its call does nothing\n", name);
}

template <class Signature>
struct seam;

template <class R, class... Args>
struct seam<R(Args...)> {
    R (*fill)(Args...) = nullptr;

    R operator()(Args... args) const {
        if (!fill) {
            seam_unfilled(this);
            return R();
        }
        return fill(std::forward<Args>(args)...);
    }
};
