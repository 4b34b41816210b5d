// The archive item file ".dbt" of an imported archive: read as the import reads it, the record's
// identities turned into the file names it checks.
#include "fuzz_support.h"
#include "mv_files.h"
#include "uc_db.h"
#include "uf_7z.h"
#include "uf_db.h"

void fuzzInit() {}

void fuzzSeeds(const std::filesystem::path& dir) {
    // The items in the order the archive run writes them.
    o_header h;
    for (auto [name, value] : {std::pair{"PID", "45000.25"},
                               {"Name", "Müller"},
                               {"DOB", "01.02.1960"},
                               {"Sex", "m"},
                               {"PIdent", "P-1"},
                               {"Diag", "none"},
                               {"DID", "D1"},
                               {"state", "1"},
                               {"MID", "45000.5"},
                               {"PID2", "45000.25"},
                               {"MIdent", "M-1"},
                               {"Observer", "obs"},
                               {"Note", "n"},
                               {"DID", "D1"},
                               {"Path", "PID2023.03.15_06.00.00.000_MID2023.03.15_12.00.00.000"},
                               {"state", "1"}})
        h.add(name, value);
    const std::filesystem::path f = fuzz::workDir() / "seed.dbt";
    if (h.fnew(f.string())) {
        h.fclose();
        fuzz::seedFrom(dir, "record.dbt", f);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    r_patient p;
    r_record r;
    if (Tf_7z::read_dbt(fuzz::inputFile(data, size, "input.dbt").string(), p, r) == 0) {
        (void)Tf_db::PID2str(p.PID);
        (void)Tf_db::PID2str(r.MID);
        (void)Tf_db::plain_path(r.path);
    }
    return 0;
}
