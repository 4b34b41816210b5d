/* What the plain C hosts of the SDK builds share: the count of failed checks, the checks
   themselves and the loading of the library named by the first argument. */
#pragma once

#include <dlfcn.h>
#include <stdio.h>

static int failures = 0;

static inline void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

/* An export the host needs; a missing one counts as a failure. */
static inline void* need(void* lib, const char* name) {
    void* f = dlsym(lib, name);
    if (!f) {
        fprintf(stderr, "missing export %s\n", name);
        ++failures;
    }
    return f;
}

/* The library of argv[1]; NULL, with the reason on standard error, when there is none or it
   cannot be loaded (the host then ends with exit code 2). `args` names the arguments. */
static inline void* open_library(int argc, char** argv, const char* args) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s %s\n", argv[0], args);
        return NULL;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return lib;
}
