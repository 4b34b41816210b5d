// TFrameSpect: the Doppler spectrum of one board over time. A waterfall in which every processed
// frame adds one column, a narrow bar scope beside it with the latest spectrum, and a row of
// edits for the frequency band and the level range. The column feeder and the diagram window
// use the members directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui.h"

class TFrameSpect : public ui::TFrame {
  public:
    explicit TFrameSpect(ui::TComponent* owner);
    ~TFrameSpect() override;

    // ---- controls ----
    ui::TPanel MainCurvyPanel{this};
    ui::TPanel BackgroundPanel{this};
    ui::TPanel PanelMenu{this};
    ui::TLabel LabelFreqMin{this};
    ui::TEdit edtFreqMin{this};
    ui::TEdit edtFreqMax{this};
    ui::TLabel LabelThresMin{this};
    ui::TEdit edtThresMin{this};
    ui::TEdit edtThresMax{this};
    ui::TCheckBox cbUpdateImmediately{this};
    ui::TWaterfall Spect{this};
    ui::TScope Scope{this};

    // ---- members ----
    float SamplePeriodUs = 40;
    float SampleRateHz = 25000;
    float BinWidthHz = 24.4140625f;
    float FreqMaxHz = 12000;
    float FreqMinHz = 0;
    float ThresMax = 100;
    float ThresMin = 0;
    std::array<float, 1024> FreqAxis{};
    bool AxisDirty = true;
    int ColumnCount = 0;
    uint32_t FftSize = 1024;
    uint32_t RefreshCountdown = 5;
    uint32_t StartBin = 0;
    uint32_t EndBin = 1024;

    // Takes a board's sample period over: the rate and the bin width follow, the axis is
    // refilled with the next column.
    void SetSamplePeriod(float us);

    // ---- handlers ----
    // Throws the conversion error at the first limit that is not a number; the steps before it
    // stay done.
    void edtParamChange(ui::TObject* sender);
    void SpectYAxisCustomLabel(ui::TObject* sender, double value, std::string& label);
    void FrameResize(ui::TObject* sender);

  private:
    void Build();
};
