#pragma once
/* Marks a plain C export of a shared library (usable from C and C++ hosts). */
#ifdef __cplusplus
#define MV_EXTERN_C extern "C"
#else
#define MV_EXTERN_C
#endif
#define MV_API MV_EXTERN_C __attribute__((visibility("default")))
/* Marks a C++ class whose interface a shared library exports (components for C++ hosts). */
#define MV_CLASS_API __attribute__((visibility("default")))
