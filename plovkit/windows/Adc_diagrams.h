// TDiagramForm: the service window's diagram window. One scope frame per board slot for the
// time or the frequency domain, a spectrogram of the first board for the time-frequency
// domain, the connector and domain choice, start and stop of raw-data reading through the main
// form, and the raw-data saving switch. The window draws no signal itself: the main form's frame
// processing writes into its frames.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "FrameSpectrogram.h"
#include "RvAdvSpinEdit.h"
#include "RvIniFile.h"
#include "ScopeBase.h"
#include "sdk_traits.h"
#include "ui.h"

class TDiagramForm : public ui::TForm {
  public:
    explicit TDiagramForm(ui::TComponent* owner);
    ~TDiagramForm() override;

    // ---- controls ----
    ui::TToolBar ToolBar{this};
    ui::TToolButton tbtnStartReadingData{this};
    ui::TToolButton tbtnStopReadingData{this};
    ui::TToolButton tbtnSep1{this};
    ui::TToolButton tbtnLoadraw{this};
    ui::TToolButton tbtnSaveraw{this};
    ui::TPanel MainPanel_RawDataDiagram{this};
    ui::TPanel PanelDiagramOptions{this};
    ui::TPanel PanelConnector{this};
    ui::TLabel LabelConnector{this};
    ui::TRadioButton rbConnector1{this};
    ui::TRadioButton rbConnector2{this};
    ui::TPanel PanelDomain{this};
    ui::TLabel LabelDomain{this};
    ui::TRadioButton rbDomainT{this};
    ui::TRadioButton rbDomainF{this};
    ui::TRadioButton rbDomainTF{this};
    ui::TPanel RawDataDiagram_PanelScopes{this};
    // Slot 0, 1 and 2; only slot 0 has the spectrogram.
    TScopeBase FrameScope1{nullptr};
    TScopeBase FrameScope2{nullptr};
    TScopeBase FrameScope3{nullptr};
    TFrameSpect FrameSpect{nullptr};
    ui::TPanel ToolBar_OfflineDataCtrl{this};
    ui::TLabel Label_ShowHeader{this};
    ui::TCheckBox cbShowHeaderConverted{this};
    ui::TCheckBox cbShowHeaderInHexViewer{this};
    ui::TLabel Label_FrmIdx{this};
    TRvAdvSpinEdit AdvSpinEdit_FrmIndex{this};
    ui::TLabel LabelOfflineDataFrameIndex{this};
    ui::TButton btnOfflineDataRun{this};
    ui::TButton btnOfflineDataStop{this};
    ui::TButton btnOfflineDataSaveCurrentFrm{this};

    // The settings store: the window's own component until SetIniFile binds the main form's.
    TRvIniFile* IniFile = nullptr;

    // 0 connector 1, 1 connector 2, -1 neither; written on the GUI thread only.
    std::atomic<int32_t> SelectedConnector{0};

    // ---- set-up ----
    void ConfigDiagrams();
    void SetIniFile(TRvIniFile* ini);
    void ReadSettings();
    // Never throws: a value that cannot be converted or written is skipped.
    void WriteSettings();
    void ArrangeDiagrams();
    TScopeBase* GetScopeFrame(uint8_t board);
    int32_t GetDomain() const;
    void SetupTimeDomainScope(uint8_t board);
    void SetupFrequencyDomainScope(uint8_t board);
    void SetupTrendScope(uint8_t board);
    void InitTrendScope(uint8_t board) { SetupTrendScope(board); }
    void SetupSpectrogram(uint8_t board);

    // ---- raw-data saving ----
    // The full raw-file name without slot suffix: folder, "RawData_", time text, extension.
    std::string MakeRawFileName();
#if PLOVSET_BUILD
    // The raw-data file name of a moment: folder, "/RawData_2013-05-07_09-08-07-045." and the
    // identity's extension.
    static std::string RawFileNameAt(const std::string& folder, int32_t identity, int year,
                                     int month, int day, int hour, int minute, int second,
                                     int millisecond);
#endif
    void StartSavingRawData();
    void StopSavingRawData();

    // ---- handlers ----
    void FormClose(ui::TObject* sender, ui::TCloseAction& action);
    void FormDestroy(ui::TObject* sender);
    void Resize(ui::TObject* sender);
    void rbDomainClick(ui::TObject* sender);
    void rbConnectorClick(ui::TObject* sender);
    void tbtnStartReadingDataClick(ui::TObject* sender);
    void tbtnStopReadingDataClick(ui::TObject* sender);
    void tbtnSaveRawDataClick(ui::TObject* sender);

    // ---- offline view of a raw-data file ----
    void tbtnLoadrawClick(ui::TObject* sender);
    void AdvSpinEdit_FrmIndexChange(ui::TObject* sender);
    // Reads record `index` of the loaded file into slot 0's frame buffer and processes it.
    void ShowFrame(int32_t index);
    void DispConvertedHeader();
    void btnOfflineDataRunClick(ui::TObject* sender);
    void btnOfflineDataStopClick(ui::TObject* sender);
    void btnOfflineDataSaveCurrentFrmClick(ui::TObject* sender);

  private:
    void Build();
    void BuildOfflineBar();
    void SetupScope(uint8_t board, int mode);
    void SetSaveButton(bool down, const std::string& caption);
    TRvIniFile ownIniFile_{this};
};

// The one diagram window; null until the main form's diagram command makes it.
extern TDiagramForm* DiagramForm;
