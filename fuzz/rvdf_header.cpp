// ".rvdf" headers as the database import reads them: layout detected, an old one widened, every
// text field taken out.
#include <vector>

#include "fuzz_support.h"
#include "rvdf.h"

void fuzzInit() {}

void fuzzSeeds(const std::filesystem::path& dir) {
    rvdf::RvdfHdr2 h;
    h.SetHeaderSize(int32_t(rvdf::kHdr2Size));
    h.SetName("Müller");
    h.SetDateBirth("01.02.1960");
    h.SetSex("m");
    h.SetObserver("observer");
    h.SetRecIdent("R-1");
    h.SetNote("a note");
    h.SetDiagnosis("none");
    // Four bytes of data follow the header, so this seed is longer than the header alone.
    fuzz::seed(dir, "current.rvdf",
               std::string(reinterpret_cast<const char*>(h.bytes.data()), h.bytes.size()) + "data");
    // The old layout is seeded as constructed, with no field set and nothing after the header.
    rvdf::RvdfHdr1 old;
    fuzz::seed(dir, "old.rvdf",
               std::string(reinterpret_cast<const char*>(old.bytes.data()), old.bytes.size()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t version = 0;
    // An input without a readable header gives an empty result, which must be tested before the
    // getters go through it.
    const auto h = rvdf::ReadHeader(fuzz::inputFile(data, size, "input.rvdf"), &version);
    if (!h) return 0;
    std::vector<char> buf(300, '\0');
    // The braced list compiles only while its member pointers share one type, so a getter with
    // another signature needs a call of its own. All of them write into the same 300-byte buffer.
    for (auto get :
         {&rvdf::RvdfHdr2::GetPid, &rvdf::RvdfHdr2::GetMid, &rvdf::RvdfHdr2::GetName,
          &rvdf::RvdfHdr2::GetDateBirth, &rvdf::RvdfHdr2::GetSex, &rvdf::RvdfHdr2::GetPatIdent,
          &rvdf::RvdfHdr2::GetRecDate, &rvdf::RvdfHdr2::GetNumber, &rvdf::RvdfHdr2::GetObserver,
          &rvdf::RvdfHdr2::GetRecIdent, &rvdf::RvdfHdr2::GetNote, &rvdf::RvdfHdr2::GetDiagnosis}) {
        // Clearing the whole buffer keeps the text of one field from remaining behind a shorter
        // one of the next getter.
        std::fill(buf.begin(), buf.end(), '\0');
        ((*h).*get)(buf.data());
    }
    (void)h->HeaderSize();
    (void)rvdf::IsOldLayout(version);
    return 0;
}
