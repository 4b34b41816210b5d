#pragma once
// The auto-saving base form: position, size, window state and the value of every own value
// control it owns, directly or through its panels and pages, are restored from the settings
// file when the form is made and stored when it is freed, in a section named after the form
// (or after the frame that holds the control).
//
// Forms derived from it are made with ui::Application::CreateForm (or call AfterConstruction
// themselves once constructed) and freed with ui::Free, so that their member controls exist
// while the values are restored and stored.

#include "forms.h"
#include "menus.h"
#include "uc_persist.h"

class TFautoform : public ui::TForm {
    UI_CLASS(TFautoform)
  public:
    explicit TFautoform(ui::TComponent* owner);
    ~TFautoform() override;

    ui::TMainMenu* leer_menu = nullptr;
    ui::TWindowState aws = ui::wsNormal;
    bool inresize = false;
    bool fis_init = false;
    bool save2ini = true;

    // false restores the form and its controls from the settings file, true stores them.
    void regwrite(bool raus);
    void close() { Close(); }
    void Resizing(ui::TWindowState state);
    void OnRestore(ui::TObject* sender);
    void switch_menu(bool an, ui::TMainMenu* menu);
    void merge_menues(ui::TMainMenu* main, ui::TMainMenu* client);
    ui::TWinControl* find_nextcontrol(ui::TWinControl* control, bool forward, bool checkTabStop,
                                      bool checkParent);
    void m_disabledClick(ui::TObject*) {}

    // Restores (once), then raises OnCreate.
    void AfterConstruction() override;
    // Raises OnDestroy, then stores (once).
    void BeforeDestruction() override;

  protected:
    void Resized() override;

  private:
    void walk(ui::TComponent* container, bool raus);
    void walk(ui::TComponent* container, const std::string& section, bool raus);
    bool restored_ = false;
    bool stored_ = false;
};
