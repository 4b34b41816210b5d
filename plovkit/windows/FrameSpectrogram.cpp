#include "FrameSpectrogram.h"

#include <algorithm>

namespace {
constexpr const char* kRangeMessage = "The maximum must be greater than or equal the minimum!";

void bare(ui::TPanel& p) {
    p.SetShowCaption(false);
    p.SetBevelOuter(ui::bvNone);
}
}  // namespace

TFrameSpect::TFrameSpect(ui::TComponent* owner) : ui::TFrame(owner) {
    Build();
    RefreshCountdown = 5;
    ColumnCount = 0;
    FftSize = 1024;
    StartBin = 0;
    EndBin = FftSize;
    SetSamplePeriod(40);
    edtParamChange(this);
}

TFrameSpect::~TFrameSpect() = default;

void TFrameSpect::Build() {
    SetName("FrameSpect");
    SetBounds(0, 0, 1000, 400);
    MainCurvyPanel.SetName("MainCurvyPanel");
    MainCurvyPanel.SetParent(this);
    MainCurvyPanel.SetAlign(ui::alClient);
    bare(MainCurvyPanel);
    BackgroundPanel.SetName("BackgroundPanel");
    BackgroundPanel.SetParent(&MainCurvyPanel);
    BackgroundPanel.SetAlign(ui::alClient);
    BackgroundPanel.SetHint("Spectrogram");
    BackgroundPanel.SetCaption("Spectrogram");
    BackgroundPanel.Font().SetName("Helvetica");
    BackgroundPanel.Font().SetHeight(16);
    BackgroundPanel.Font().SetStyle(ui::fsBold);
    bare(BackgroundPanel);

    PanelMenu.SetName("PanelMenu");
    PanelMenu.SetParent(&BackgroundPanel);
    PanelMenu.SetBounds(0, 0, 1000, 23);
    PanelMenu.SetAlign(ui::alTop);
    bare(PanelMenu);
    PanelMenu.Font().SetName("Helvetica");
    PanelMenu.Font().SetHeight(14);
    struct Item {
        ui::TControl& c;
        const char* name;
        const char* text;
        int left, width;
    };
    for (const Item& it : {Item{LabelFreqMin, "LabelFreqMin", "Freq[Hz]", 6, 70},
                           Item{edtFreqMin, "edtFreqMin", "0", 78, 58},
                           Item{edtFreqMax, "edtFreqMax", "12000", 138, 58},
                           Item{LabelThresMin, "LabelThresMin", "Thres", 212, 48},
                           Item{edtThresMin, "edtThresMin", "0", 262, 58},
                           Item{edtThresMax, "edtThresMax", "100", 322, 58}}) {
        it.c.SetName(it.name);
        it.c.SetParent(&PanelMenu);
        auto* label = dynamic_cast<ui::TLabel*>(&it.c);
        if (label) {
            label->SetAutoSize(false);
            label->SetLayout(ui::tlCenter);
        }
        it.c.SetBounds(it.left, label ? 3 : 0, it.width, label ? 18 : 23);
        it.c.SetCaption(it.text);
    }
    for (ui::TEdit* e : {&edtFreqMin, &edtFreqMax, &edtThresMin, &edtThresMax}) {
        e->SetAlignment(ui::taCenter);
        e->OnChange = [this](ui::TObject* s) { edtParamChange(s); };
    }
    edtFreqMax.SetNumbersOnly(true);
    cbUpdateImmediately.SetName("cbUpdateImmediately");
    cbUpdateImmediately.SetParent(&PanelMenu);
    cbUpdateImmediately.SetBounds(800, 0, 200, 23);
    cbUpdateImmediately.SetAlign(ui::alRight);
    cbUpdateImmediately.SetCaption("Update View Immediately");
    cbUpdateImmediately.SetChecked(true);
    cbUpdateImmediately.SetVisible(false);

    // The waterfall takes 9/10 of the width and the side bar the rest (FrameResize).
    Spect.SetName("Spect");
    Spect.SetParent(&BackgroundPanel);
    Spect.SetBounds(0, 23, 900, 377);
    Spect.SetAlign(ui::alLeft);
    Spect.XAxis().SetVisible(false);
    Spect.XAxis().SetTitle("Time [s]");
    Spect.SetMaxColumns(250);
    Spect.YAxis().SetTitle("Frequency [Hz]");
    Spect.YAxis().SetTickStep(1);
    Spect.YAxis().OnCustomLabel = [this](ui::TObject* s, double v, std::string& l) {
        SpectYAxisCustomLabel(s, v, l);
    };
    for (ui::TScopeAxis* a : {&Spect.XAxis(), &Spect.YAxis()}) {
        a->SetGridVisible(false);
        a->SetZeroLineVisible(false);
    }
    Spect.SetGradient({ui::clBtnFace, ui::clBlue, ui::clAqua, ui::clYellow, ui::clRed});
    Spect.SetLogScale(true);
    Spect.SetScale(0, 1000);

    Scope.SetName("Scope");
    Scope.SetParent(&BackgroundPanel);
    Scope.SetBounds(900, 23, 100, 377);
    Scope.SetAlign(ui::alRight);
    Scope.SetVertical(true);
    Scope.SetAllowZoom(false);
    Scope.XAxis().SetVisible(false);
    Scope.YAxis().SetVisible(false);
    Scope.YAxis().SetReversed(true);
    for (ui::TScopeAxis* a : {&Scope.XAxis(), &Scope.YAxis()}) {
        a->SetGridVisible(false);
        a->SetZeroLineVisible(false);
    }
    ui::TScopeChannel& c = Scope.AddChannel("Ch0", ui::clBlue);
    c.SetStyle(ui::slBars);
    c.SetMaxPoints(1024);

    OnResize = [this](ui::TObject* s) { FrameResize(s); };
}

void TFrameSpect::SetSamplePeriod(float us) {
    SamplePeriodUs = us;
    SampleRateHz = static_cast<float>(1.0 / (static_cast<double>(SamplePeriodUs) * 1e-6));
    BinWidthHz = SampleRateHz / static_cast<float>(FftSize);
    AxisDirty = true;
}

void TFrameSpect::edtParamChange(ui::TObject*) {
    ThresMax = static_cast<float>(ui::StrToFloat(edtThresMax.Text()));
    ThresMin = static_cast<float>(ui::StrToFloat(edtThresMin.Text()));
    if (ThresMax < ThresMin) ui::MessageDlg(kRangeMessage, ui::mtError, ui::mbOK, 0);
    Spect.SetScale(ThresMin, ThresMax);
    const float half = SampleRateHz / 2;
    FreqMaxHz = std::min(static_cast<float>(ui::StrToFloat(edtFreqMax.Text())), half);
    FreqMinHz = std::max(static_cast<float>(ui::StrToFloat(edtFreqMin.Text())), -half);
    if (FreqMaxHz < FreqMinHz) ui::MessageDlg(kRangeMessage, ui::mtError, ui::mbOK, 0);
    AxisDirty = true;
    ColumnCount = 0;
    Spect.Clear();
    Scope.Channels(0).Clear();
}

void TFrameSpect::SpectYAxisCustomLabel(ui::TObject*, double value, std::string& label) {
    const double hz = (static_cast<double>(StartBin) + value - static_cast<double>(FftSize / 2)) *
                      static_cast<double>(SampleRateHz) / static_cast<double>(FftSize);
    label = ui::FloatToStrF(hz, 0);
}

void TFrameSpect::FrameResize(ui::TObject*) {
    const int w = MainCurvyPanel.Width();
    Spect.SetWidth(w * 9 / 10);
    Scope.SetWidth(w / 10);
}
