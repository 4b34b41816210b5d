// The database browser's layout file, read by the browser of a host's database.
#include "dbl_test.h"
#include "fuzz_support.h"
#include "libmorvadatabase.h"

namespace {
struct Env : dbltest::Host {
    void TestBody() override {}
    void up() {
        SetUp();
        AddPatient("P1", "Anna");
        AddRecord("P1", "M1", "1");
        Init();
    }
    std::string layout() const { return (dir.path() / "layout.ini").string(); }
};
Env* env = nullptr;
}  // namespace

void fuzzInit() {
    env = new Env;
    env->up();
}

void fuzzSeeds(const std::filesystem::path& dir) {
    // The file the browser writes with every key.
    fuzz::seedFrom(dir, "layout.ini", env->layout());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile(env->layout(), std::string_view(reinterpret_cast<const char*>(data), size));
    DBL_UiConfig(env->layout().c_str());
    return 0;
}
