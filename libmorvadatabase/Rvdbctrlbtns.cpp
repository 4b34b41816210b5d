#include "Rvdbctrlbtns.h"

TFrmRvdbCtrlBtns::TFrmRvdbCtrlBtns(ui::TComponent* owner, const std::string& name)
    : ui::TFrame(owner) {
    SetName(name);
    SetBounds(0, 0, 104, 533);
    RvDBCtrlPanel.SetName("RvDBCtrlPanel");
    RvDBCtrlPanel.SetParent(this);
    RvDBCtrlPanel.SetAlign(ui::alClient);
    RvDBCtrlPanel.SetCaption("");
    RvDBCtrlPanel.SetShowCaption(false);
    RvDBCtrlPanel.SetBevelOuter(ui::bvNone);
    struct Spec {
        ui::TButton* button;
        const char* name;
        const char* caption;
        int height;
        bool visible;
    };
    const Spec specs[] = {
        {&DBCtrlBtn_Next, "DBCtrlBtn_Next", "Next", 70, false},
        {&DBCtrlBtn_Prev, "DBCtrlBtn_Prev", "Previous", 70, false},
        {&DBCtrlBtn_Insert, "DBCtrlBtn_Insert", "Insert", 110, true},
        {&DBCtrlBtn_Delete, "DBCtrlBtn_Delete", "Delete", 110, true},
        {&DBCtrlBtn_SelectOne, "DBCtrlBtn_SelectOne", "One", 110, false},
        {&DBCtrlBtn_SelectAll, "DBCtrlBtn_SelectAll", "All", 110, false},
        {&DBCtrlBtn_DeselectAll, "DBCtrlBtn_DeselectAll", "None", 110, false},
    };
    int top = 0;
    for (const Spec& s : specs) {
        ui::TButton& b = *s.button;
        b.SetName(s.name);
        b.SetParent(&RvDBCtrlPanel);
        b.SetBounds(0, top, 97, s.height);
        top += s.height + 2;
        b.SetAlignWithMargins(true);
        b.SetMargins({0, 2, 4, 0});
        b.SetAlign(ui::alTop);
        b.SetCaption(s.caption);
        b.SetColor(ui::RGB(178, 189, 198));
        b.SetParentFont(false);
        b.Font().SetName("Helvetica");
        b.Font().SetHeight(19);
        b.Font().SetStyle(ui::fsBold);
        b.SetVisible(s.visible);
    }
}

void TFrmRvdbCtrlBtns::Arrange() {
    int top = 0;
    for (ui::TButton* b : {&DBCtrlBtn_Next, &DBCtrlBtn_Prev, &DBCtrlBtn_Insert, &DBCtrlBtn_Delete,
                           &DBCtrlBtn_SelectOne, &DBCtrlBtn_SelectAll, &DBCtrlBtn_DeselectAll}) {
        if (!b->Visible()) continue;
        b->SetTop(top);
        top += b->Height() + 2;
    }
    RvDBCtrlPanel.Realign();
}
