// TScopeBase: the service window's diagram. A scope with up to five channels, a row of options
// (data and picture save, grid switch, axis range row), one visibility box per channel and a
// status bar. The frame draws nothing itself: it configures the scope and hands it data.
#pragma once

#include <cstdint>
#include <string>

#include "RvIniFile.h"
#include "ScaleXY.h"
#include "ui.h"

struct ChannelConfig {
    std::string name;
    ui::TColor color = ui::clBlue;
    bool visible = true;
};

class TScopeBase : public ui::TFrame {
  public:
    explicit TScopeBase(ui::TComponent* owner);
    ~TScopeBase() override;

    // ---- controls ----
    ui::TPanel MainCurvyPanel{this};
    ui::TPanel PanelDiagramOptions{this};
    ui::TCheckBox CheckBoxCh0{this};
    ui::TCheckBox CheckBoxCh1{this};
    ui::TCheckBox CheckBoxCh2{this};
    ui::TCheckBox CheckBoxCh3{this};
    ui::TCheckBox CheckBoxCh4{this};
    ui::TPanel PanelOptions{this};
    ui::TSpeedButton btnSaveCurrentData{this};
    ui::TSpeedButton btnSaveScreenshot{this};
    ui::TCheckBox GridOnOff{this};
    ui::TPanel PanelScale{this};
    TFrameXYScale XYScale{this};
    ui::TPanel PanelDiagram{this};
    ui::TPanel Panel_Scope{this};
    ui::TStatusBar StatusBar{this};
    ui::TScope Scope{this};

    // ---- state ----
    // Ini section of every key and part of saved data file names.
    std::string NameDescription = "FrameScopeBase";
    std::string ExportDataPath;
    // Selects the key set of the axis ranges; SetPlotMode stores and loads them.
    int PlotMode = 0;
    // X labels show the sample index times SR.
    double SR = 1;
    // The ini file in use, not owned; none until SetIniFile.
    TRvIniFile* IniFile = nullptr;
    int ChannelCount() const { return channelCount_; }
    ui::TCheckBox& ChannelBox(int i);

    // ---- settings ----
    void SetIniSection(const std::string& section) { NameDescription = section; }
    void SetIniFile(TRvIniFile* ini);
    void SetPlotMode(int mode);
    void ReadScaleSettings();
    void WriteScaleSettings();
    void ReadIni();
    void WriteIni();

    // ---- channels ----
    void ConfigChannel(int index, const ChannelConfig& cfg);
    // X and Y arrays of the element type given by its code (3, 4, 5, 6, 7, 9); another code
    // configures the channel and leaves its data.
    void PlotChannel(uint8_t index, const char* name, ui::TColor color, const void* x,
                     const void* y, int32_t count, int32_t type);
    void SetChannelData(uint8_t index, const float* x, const float* y, int32_t count);
    void ClearChannel(uint8_t index);
    void ClearAllChannels();
    void RefreshView();
    // Index -1 acts on all five boxes: 50 wide when shown, 0 wide when not.
    void ShowChannelCheckBox(int index, bool show);

    // ---- axes, grid, texts ----
    void ApplyXYScale();
    void SetXRange(double mn, double mx);
    void SetYRange(double mn, double mx);
    void SetXAutoScale();
    void SetYAutoScale();
    void ApplyGrid();
    void DisplayStatusText(const std::string& text);
    void DisplayMsgBox(const std::string& text);

    // ---- handlers ----
    void cbChannelVisibleClick(ui::TObject* sender);
    void GridOnOffClick(ui::TObject* sender);
    void XYScaleChange(ui::TObject* sender);
    void XYScaleKeyDown(ui::TObject* sender, uint16_t& key, ui::TShiftState shift);
    void XYScalecbXAutoRangeClick(ui::TObject* sender);
    void XYScalecbYAutoRangeClick(ui::TObject* sender);
    void ScopeXAxisCustomLabel(ui::TObject* sender, double value, std::string& label);
    void btnSaveCurrentDataClick(ui::TObject* sender);
    void btnSaveScreenshotClick(ui::TObject* sender);

  private:
    void Build();
    int channelCount_ = 0;
};
