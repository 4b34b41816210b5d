// TFrameXYScale: the axis range row of a diagram. Chooses automatic or fixed X and Y ranges,
// checks what is typed, keeps the last accepted ranges and stores them in an ini file. It has no
// plot of its own: the owner copies the accepted values onto its axes.
#pragma once

#include <array>
#include <string>

#include "RvIniFile.h"
#include "sdk_traits.h"
#include "ui.h"

class TFrameXYScale : public ui::TFrame {
  public:
    explicit TFrameXYScale(ui::TComponent* owner);
    ~TFrameXYScale() override;

    // ---- controls ----
    ui::TPanel PanelXScale{this};
    ui::TLabel labelXScale{this};
    ui::TCheckBox cbXAutoRange{this};
    ui::TEdit edtXMin{this};
    ui::TEdit edtXMax{this};
    ui::TPanel PanelYScale{this};
    ui::TLabel labelYScale{this};
    ui::TCheckBox cbYAutoRange{this};
    ui::TEdit edtYMin{this};
    ui::TEdit edtYMax{this};

    // The ini file in use, not owned; none until the owner assigns one.
    TRvIniFile* IniFile = nullptr;
    std::string IniKey;
    std::string IniSection;
    // The last accepted ranges and automatic switches.
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    bool XAuto = false, YAuto = false;

#if !PLOVSET_BUILD
    // Stores the defaults used when reading and shows them rounded down to whole numbers.
    void SetDefaults(double xAuto, double xMin, double xMax, double yAuto, double yMin,
                     double yMax);
#endif
    // Reads the six keys into the controls, then checks the loaded ranges once.
    void ReadIni();
    // Throws the conversion error at the first edit that holds no number.
    void WriteIni();
    void CheckAndApplyRange();
    void DisplayMsgBox(const std::string& text);

    // ---- handlers ----
    void cbXAutoRangeClick(ui::TObject* sender);
    void cbYAutoRangeClick(ui::TObject* sender);
    void MinMaxChange(ui::TObject* sender);
    void MinMaxKeyDown(ui::TObject* sender, uint16_t& key, ui::TShiftState shift);

  private:
    struct Axis;
    Axis axis(bool x);
    void AutoRangeClick(bool x);
#if !PLOVSET_BUILD
    // Checks one axis; true with the parsed pair when it is accepted.
    bool CheckAxis(bool x, double& mn, double& mx);
    std::array<double, 4> restore_{};   // XMin, XMax, YMin, YMax at the start of a check
    std::array<double, 6> defaults_{};  // XAuto, XMin, XMax, YAuto, YMin, YMax
#endif
    // While set, checks do nothing: the frame's own writes into its edits and the loading of
    // the six values run their change events without re-entering the check.
    int hold_ = 0;
};
