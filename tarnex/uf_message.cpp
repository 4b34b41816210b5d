#include "uf_message.h"

#include "uf_def.h"

Tf_message* f_message = nullptr;

namespace {

template <class T>
T* make(ui::TWinControl* parent, const char* name, const char* caption = nullptr) {
    T* c = new T(parent);
    c->SetName(name);
    c->SetParent(parent);
    if (caption) c->SetCaption(caption);
    return c;
}

}  // namespace

Tf_message::Tf_message(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("f_message");
    SetCaption("Message");
    SetBounds(0, 0, 800, 300);
    l_message = make<ui::TLabel>(this, "l_message");
    l_message->SetBounds(10, 10, 780, 200);
    l_message->SetWordWrap(true);
    p_buttons = make<ui::TPanel>(this, "p_buttons");
    p_buttons->SetBounds(0, 220, 800, 80);
    b_ok = make<ui::TButton>(p_buttons, "b_ok", "OK");
    b_yes = make<ui::TButton>(p_buttons, "b_yes", "Yes");
    b_no = make<ui::TButton>(p_buttons, "b_no", "No");
    b_cancel = make<ui::TButton>(p_buttons, "b_cancel", "Cancel");
    const std::pair<ui::TButton*, int32_t> answers[] = {
        {b_ok, ui::mrOk}, {b_yes, ui::mrYes}, {b_no, ui::mrNo}, {b_cancel, ui::mrCancel}};
    for (auto [b, r] : answers)
        b->OnClick = [this, r = r](ui::TObject*) {
            buttonerg = r;
            Hide();
        };
}

int32_t Tf_message::show_its(bool amodal, bool, const std::string&, const std::string& text,
                             ui::TMsgDlgType type, ui::TMsgDlgButtons buttons) {
    SetCaption("Message");
    message = text;
    // Lines break at every carriage return.
    std::string lines = text;
    for (char& c : lines)
        if (c == '\r') c = '\n';
    l_message->SetCaption(lines);
    const std::pair<ui::TButton*, ui::TMsgDlgButtons> shown[] = {
        {b_ok, ui::mbOK}, {b_yes, ui::mbYes}, {b_no, ui::mbNo}, {b_cancel, ui::mbCancel}};
    int x = 10;
    for (auto [b, m] : shown) {
        b->SetVisible((buttons & m) != 0);
        if (b->Visible()) {
            b->SetBounds(x, 10, 180, 60);
            x += 190;
        }
    }
    modal = amodal;
    buttonerg = 0;
    if (!amodal) {
        Show();
        return 0;
    }
    // A modal message must offer a button to close it.
    if ((buttons & (ui::mbOK | ui::mbYes | ui::mbNo | ui::mbCancel)) == 0) buttons = ui::mbOK;
    buttonerg = ui::MessageDlgCaption("Message", text, type, buttons & (ui::mbOK | ui::mbYes |
                                                                      ui::mbNo | ui::mbCancel));
    modal = false;
    return buttonerg;
}
