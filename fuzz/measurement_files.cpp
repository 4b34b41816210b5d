// A stored measurement loaded as the database's "load" does: the block file converted into its
// derived files and those read into the channels and screens. MV_FUZZ_FILE names the file the
// input becomes ("" the block file itself, ".tc", ".his", ".his2000", ".cmt"). A block file is
// loaded without derived files, so the load converts it; a derived file is loaded beside the
// genuine block file and other derived files of a measurement the system wrote. After the load
// the ranges are read as the scopes and the exports read them: the histograms and the comments
// of the whole measurement, of a zoomed part and of each second.
#include <algorithm>
#include <filesystem>
#include <map>

#include "fileview.h"
#include "fuzz_support.h"
#include "screens_support.h"
#include "u_fileconvert.h"

namespace fs = std::filesystem;

namespace {

struct Env : ScreensTest {
    void TestBody() override {}
    void up() {
        SetUp();
        fileconvert = new tfileconvert;
        fileconvert->set_engine(trx);
        fileconvert->set_view(fileview());
    }
    std::string dat() const { return dir.file("M0001.trx"); }
};
Env* env = nullptr;
std::map<std::string, std::string> genuine;  // extension -> bytes

const char* const kExtensions[] = {"", ".tc", ".his", ".his2000", ".cmt"};

// Slots A and C hold bubble probes, B a flow sensor, so a file's values reach the number and
// volume labels and the flow label.
constexpr int32_t kProbeTypes[3] = {1, 2, 1};

void setProbes() {
    for (int k = 0; k < 3; ++k) {
        r_probe& p = trx->boardchannels[size_t(k)]->vex->rheaderakt.headerprobe;
        p.typ = kProbeTypes[k];
        p.probesize = 2;
        p.bubprobe.calib_A = 1.5f;
        p.bubprobe.calib_B = 20.0f;
        p.floprobe.number = 7;
    }
}

// A measurement of a few seconds: comments, time-course rows and histograms, written through the
// block file, then converted.
void writeMeasurement(const std::string& dat) {
    setProbes();
    blockfile->new_(dat);
    r_warning w;
    w.warn = true;
    w.shrt = "Wa";
    w.txt = "a warning";
    blockfile->work_warn(false, w, 1, 0);
    for (int s = 1; s <= 4; ++s)
        for (int k = 0; k < 3; ++k) {
            r_tc rtc;
            rtc.rnr = {uint8_t(k), uint8_t(k), uint8_t(k)};
            rtc.typ = uint8_t(kProbeTypes[k]);
            rtc.time = s;
            rtc.rbub = {float(s), 0.5f, 0.0f, 50.0f, 2.0f, 1.0f};
            rtc.rflow = {25.0f, 0.0f, 1.5f + float(s)};
            rtc.sum_num = float(2 * s);
            rtc.sum_vol = float(s);
            rtc.mean_flow = 1.25f;
            blockfile->work_rtc(false, rtc, s, k);
            std::vector<float> hisec(size_t(ut_quen::his_over) + 1, 0.0f);
            hisec[size_t(10 * s)] = float(k + 1);
            blockfile->save_hisec(k, s, hisec.data());
        }
    blockfile->close();
    blockfile->convert2pp(dat);
}

// The scopes: the histograms of the range shown and the log of every comment with its time;
// the exports: each second's histograms and comments.
void readRanges() {
    const int32_t dur = trx->duration;
    t_filehst& hst = *fileconvert->tfilehst;
    t_filecmt& cmt = *fileconvert->tfilecmt;
    ui::TMemo memo(nullptr);
    (void)hst.load_range(0, dur);
    (void)hst.load_range(dur / 2, dur);
    (void)cmt.load_range(0, dur + 1, &memo, true);
    // A block file's duration is input too: the seconds are capped to keep each run short.
    for (int32_t s = 0; s <= std::min(dur, 64); ++s) {
        (void)hst.load_range(s, s);
        (void)cmt.load_range(s, s, &memo);
    }
}

}  // namespace

void fuzzInit() {
    env = new Env;
    env->up();
    writeMeasurement(env->dat());
    for (const char* ext : kExtensions) genuine[ext] = readAll(env->dat() + ext);
}

void fuzzSeeds(const fs::path& dir) {
    fuzz::seed(dir, std::string("M0001.trx") + MV_FUZZ_FILE, genuine[MV_FUZZ_FILE]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fileconvert->close();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const bool blockFile = std::string(MV_FUZZ_FILE).empty();
    for (const char* ext : kExtensions) {
        const std::string file = env->dat() + ext;
        if (std::string(ext) == MV_FUZZ_FILE)
            writeAll(file, input);
        else if (blockFile)
            fs::remove(file);
        else
            writeAll(file, genuine[ext]);
    }
    blockfile->close();
    (void)blockfile->load(env->dat());
    readRanges();
    fileconvert->close();
    return 0;
}
