// Exports two unmangled functions that the binding tests look up.
extern "C" __attribute__((visibility("default"))) int tl_add(int a, int b) {
    return a + b;
}
extern "C" __attribute__((visibility("default"))) int tl_answer() {
    return 42;
}
