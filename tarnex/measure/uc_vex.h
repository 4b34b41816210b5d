#pragma once
// One board position of the measurement system: its device handle, identity and descriptor
// texts, the binding to its ring buffer, the parts of the last per-second record, the decoded
// headers, and the board operations outside the measurement threads.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mv_files.h"
#include "mv_otimer.h"
#include "u_probes.h"
#include "ut_quen.h"
#include "ut_trx.h"

struct r_boarddescriptor {
    std::string USBsn = "-";  // "-" when none
    // The board's USB serial number, read at its discovery: its one name in every message.
    std::string name;
    std::string firmwares, manufac, produkt;
};

// A decoded frame header on the measurement's time axis.
struct r_header {
    bool neustartflag = false;  // the next header takes the restart offset
    uint32_t zact = 0;          // frame number since the start of counting
    uint32_t zs = 0;            // frame number where counting started
    uint32_t zlast = 0;         // zact of the previous header
    uint32_t zfail = 0;         // frames missed
    int64_t mtime_ms = 0;
    int64_t mtime_ms0 = -1;  // first header time of a simulation file, -1 while not taken
    int64_t last_mtime_ms = 0;
    int64_t mtime_offsetms = 0;
    r_probe headerprobe;
    uint8_t typ1 = 0, status1 = 0, typ2 = 0, status2 = 0, typ3 = 0, status3 = 0;
    float prf = 0;
    uint8_t err_sonst = 0, err_platine = 0, status_system = 0, hallo_ident = 0, Hallo_status = 0,
            Audio = 0;
    float paltinen_sync = 0;
};

class TTrx;

// What the data loop's last read of a channel's ring gave (Tvex::lastmesserror).
enum class ReadError : int32_t {
    None = 0,
    RingRead = 2222,    // the ring buffer's read failed
    RecordCopy = 2223,  // the record read could not be taken apart
};

class Tvex {
  public:
    Tvex();
    ~Tvex();
    Tvex(const Tvex&) = delete;
    Tvex& operator=(const Tvex&) = delete;

    // The measurement system whose channel this is (set when the system makes its channels);
    // none for a channel of its own.
    TTrx* system = nullptr;
    int32_t gotanz = 0;
    std::vector<uint8_t> usbdata;
    std::vector<uint16_t> wi, wq, wr;
    uint32_t rz = 0;  // headers decoded since the counting restarted
    std::unique_ptr<o_timer> lz_timer;
    float lastruntime = 0;
    std::array<float, 128> dskarr{};
    std::array<float, 51> dskcalibarr{};
    std::unique_ptr<o_header> fsimdat;
    std::string simdatname;    // the slot's simulation file; empty when none
    bool simdat_gone = false;  // the simulation file went away and the user was told
    bool rejoined = false;     // a board taken back whose first second is not yet told
    ReadError lastmesserror = ReadError::None;
    bool is_open = false;
    void* usbHandle = nullptr;
    ut_quen::r_rb RB;
    bool hasnewdats = false;
    r_nr rnr;
    uint32_t lastthreadcounter = 0;
    r_boarddescriptor rboarddesc;
    r_header rheaderakt;
    r_header rheaderstart;
    r_header rheadersimstart;
    float calibusea = 1, calibuseb = 0;
    bool datarun = false;
    bool firstrun = false;
    bool sim = false;
    uint32_t zsim = 0;
    std::unique_ptr<o_timer> chatimer;
    int64_t last_data_ms = 0;
    std::array<std::array<float, 20>, 25> flowerrorarr{};
    std::vector<float> datai, dataq, datar;
    int32_t headerresult = 0, bub_anz = 0, sec_anz = 0, hist_anz = 0;
    std::array<float, ut_quen::outlen> sumsec{};
    std::array<float, ut_quen::headveclen> sumhead{};
    std::array<float, ut_quen::hiseclen> hisec{};
    std::array<uint8_t, ut_quen::headlen> headerarr{};
    std::unique_ptr<o_timer> overtimer;

    void clear();
    void set_length();
    // Reads and decodes the board's header; false while the threads run, on a failed read
    // or when the board does not report its hello status.
    bool get_hallo(uint8_t checkident, int32_t& error);
    int32_t get_boardinfo();
    int32_t read_boardcalib();
    int32_t read_probe(uint8_t probe, bool withcalib);
    int32_t write_probe(uint8_t probe);
    // Sends the option vector (calibration and bubble distance set for this channel).
    int32_t send_algoopts(float* vector);
    void audio(bool on);
    std::string errortxt(int32_t code);
    // Binds the slot's simulation file to the set named like file with the last character
    // before the extension replaced by the slot; true when that file exists.
    bool set_simdat(uint8_t slot, const std::string& file);
    void setzerocount();

    // The header's result: 0 bubble or flow probe, 2 no probe, another value a header that
    // cannot be decoded.
    int32_t convertheader(const uint8_t* bytes, r_header& h);
    int32_t clearheader(r_header& h);
    int32_t convertheader_bubble(const float* v, r_header& h);
    int32_t convertheader_flow(const float* v, r_header& h);

  private:
    std::array<float, ut_quen::headveclen> headvec_{};
};
