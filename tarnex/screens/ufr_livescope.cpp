/*
 * Builds a panel with two scopes side by side above a read-only text memo; the constructor creates
 * the controls and init() aligns the scopes.
 */
#include "ufr_livescope.h"

Tfr_livescope::Tfr_livescope(ui::TComponent* owner) : ui::TFrame(owner) {
    SetBounds(0, 0, 900, 300);
    Memo = new ui::TMemo(this);
    Memo->SetName("Memo");
    Memo->SetParent(this);
    Memo->SetAlign(ui::alBottom);
    Memo->SetHeight(80);
    Memo->SetReadOnly(true);
    Memo->SetColor(ui::clBlack);
    Memo->Font().SetColor(ui::clWhite);
    Memo->Font().SetName("Courier New");
    Memo->Font().SetSize(8);
    scope1 = new ui::TScope(this);
    scope1->SetName("scope1");
    scope1->SetParent(this);
    scope1->SetWidth(450);
    Scope2 = new ui::TScope(this);
    Scope2->SetName("Scope2");
    Scope2->SetParent(this);
}

void Tfr_livescope::init() {
    SetAlignWithMargins(false);
    scope1->SetAlign(ui::alLeft);
    // Client alignment takes the room that scope1 and Memo leave free.
    Scope2->SetAlign(ui::alClient);
}
