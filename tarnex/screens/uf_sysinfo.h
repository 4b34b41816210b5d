#pragma once
// System information: the device refresh that (re)discovers the boards and reads their board
// and probe information, the "System Info" view (versions, firmware, disc space, probe grid,
// expert rows, text export) and the free-disc-space rule.

#include <cstdint>
#include <set>
#include <string>

#include "grids.h"
#include "stdctrls.h"
#include "uc_autoform.h"
#include "uc_collapse.h"

class TTrx;

class Tf_sysinfo : public TFautoform {
  public:
    explicit Tf_sysinfo(ui::TComponent* owner);
    ~Tf_sysinfo() override;
    // The measurement system the screen shows and works on.
    void set_engine(TTrx* engine) { engine_ = engine; }
    void show_panel(bool on);
    // The expert's buttons.
    void show_expert(bool expert);

    // GB of 1024^3 bytes per hour of measurement (single precision).
    static constexpr float gb_per_hour_normal = 0.02675781212747097f;
    static constexpr float gb_per_hour_raw = 1.1058594f;

    int32_t row1 = 8;
    bool frefreshactiv = false;
    int32_t discspacegrenze1 = 3;
    int32_t discspacegrenze2 = 15;

    ui::TPanel* p_main = nullptr;
    ui::TPanel* p_bleft = nullptr;
    ui::TPanel* p_mitte = nullptr;
    ui::TPanel* p_top = nullptr;
    ui::TImage* Image1 = nullptr;
    ui::TImage* Image2 = nullptr;
    ui::TPanel* p_sg = nullptr;
    Tbswitch* bs_export = nullptr;
    ui::TPanel* p_versions = nullptr;
    ui::TLabel* l_title = nullptr;
    ui::TLabel* l_version = nullptr;
    ui::TLabel* l_freespace = nullptr;
    ui::TPanel *p_software = nullptr, *p_dll1 = nullptr, *p_dll2 = nullptr, *p_firmware = nullptr,
               *p_freespace1 = nullptr, *p_freespace2 = nullptr, *p_freespace3 = nullptr;
    ui::TLabel *l_software = nullptr, *l_dll1 = nullptr, *l_dll2 = nullptr, *l_firmware = nullptr,
               *l_freespace1 = nullptr, *l_freespace2 = nullptr, *l_freespace3 = nullptr;
    ui::TStringGrid* SG1 = nullptr;
    ui::TPanel* p_buttons = nullptr;
    ui::TButton* b_readprobe = nullptr;
    ui::TButton* b_freespace = nullptr;

    void init();
    // The device refresh; 0 when every board channel answered, else the sum of
    // (channel + 1) x error over the channels.
    int32_t sysrefresh(bool all, bool showmess);
    void show_refresh();
    void show_SWversions();
    void show_sg1();
    void show_sg3(int devid);
    void b_readprobeClick();
    void bs_exportClick();
    // The file the last export wrote (empty after a failure).
    std::string lastexport;

    // Result code bits: 8 normal below limit 1, 4 normal below limit 2, 2 raw data below limit
    // 1, 1 raw data below limit 2; reported at the level (0 none, 1 measurement start,
    // 2 start-up and limit change, 8 the "free space" button).
    uint8_t checkfreespace(uint8_t was);
    // The same from a disc query's answer (ok false: the query failed).
    uint8_t checkfreespace_bytes(uint8_t was, bool ok, uint64_t freebytes, uint64_t totalbytes);
    // The warning of a level and code; empty when none applies.
    std::string freespace_text(uint8_t was, uint8_t code) const;
    void freespace_message(uint8_t was, uint8_t code);

  private:
    int32_t infostep(bool all, bool showmess, bool repeat);
    int32_t refresh(bool all, bool showmess, bool repeat);
    void arrange();
    TTrx* engine_ = nullptr;
    // Boards (by serial) that let an information request run into its time-out: no repeat waits
    // on them again, and the auto refresh asks them no more until a refresh asks every board
    // again or one of them answers a refresh that asked it.
    std::set<std::string> silent_;
    // The last discovery connected not every board it found after waiting on one (0: none
    // such); the auto refresh does not wait on it again while the counts stand.
    int32_t unconnected_state_ = 0;
    int32_t unconnected_open_ = 0, unconnected_found_ = 0;
};

extern Tf_sysinfo* f_sysinfo;

namespace uf_sysinfo {
// Free bytes for the caller and total bytes of the disc that holds path.
bool DiskInfo(const std::string& path, uint64_t& freebytes, uint64_t& totalbytes);
}  // namespace uf_sysinfo
