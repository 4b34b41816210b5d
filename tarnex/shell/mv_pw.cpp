/*
 * Asks for the expert code in a modal dialog and reports whether it was right. _morvapw creates
 * the form, shows it and deletes it; Enter in the edit leads to EditKeyPress, which compares the
 * typed number with getcode and hands its verdict back as the modal result. A timer keeps the date
 * and time label current while the form is open.
 */
#include "mv_pw.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>

#include "colours.h"
#include "dialogs.h"
#include "mv_datetime.h"
#include "mv_ostrings.h"
#include "u_secrets.h"

Tf_morvapw::Tf_morvapw(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("f_morvapw");
    SetCaption("Code");
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetBounds(0, 0, 320, 480);
    SetColor(cback);
    Edit = new ui::TEdit(this);
    Edit->SetName("Edit");
    Edit->SetParent(this);
    Edit->SetAlign(ui::alTop);
    Edit->SetHeight(40);
    Edit->Font().SetHeight(-21);
    Edit->SetText("");
    Edit->OnKeyPress = [this](ui::TObject*, char& key) { EditKeyPress(key); };
    p_number = new ui::TPanel(this);
    p_number->SetName("p_number");
    p_number->SetParent(this);
    p_number->SetVisible(false);
    p_bottom = new ui::TPanel(this);
    p_bottom->SetName("p_bottom");
    p_bottom->SetParent(this);
    p_bottom->SetAlign(ui::alBottom);
    p_bottom->SetHeight(30);
    p_bottom->SetBevelOuter(ui::bvNone);
    p_bottom->SetColor(cback);
    p_bottom->SetCaption("");
    l_fix = new ui::TLabel(this);
    l_fix->SetName("l_fix");
    l_fix->SetParent(p_bottom);
    l_fix->SetCaption("Expert code");
    l_fix->SetAlign(ui::alLeft);
    l_fix->Font().SetColor(cfont);
    l_datetime = new ui::TLabel(this);
    l_datetime->SetName("l_datetime");
    l_datetime->SetParent(p_bottom);
    l_datetime->SetAutoSize(false);
    l_datetime->SetWidth(180);
    l_datetime->SetAlignment(ui::taRightJustify);
    l_datetime->SetAlign(ui::alRight);
    l_datetime->Font().SetColor(cfont);
    TouchKeyboard = new ui::TTouchKeyboard(this);
    TouchKeyboard->SetName("TouchKeyboard");
    TouchKeyboard->SetParent(this);
    TouchKeyboard->SetAlign(ui::alClient);
    TouchKeyboard->Target = Edit;
    TouchKeyboard->SetColor(cback);
    TouchKeyboard->Font().SetColor(cfont);
    Timer = new ui::TTimer(this);
    Timer->SetInterval(500);
    // Stays off until OnShow, so nothing ticks for a form that is not on screen.
    Timer->SetEnabled(false);
    Timer->OnTimer = [this](ui::TObject*) { show_datetime(); };
    OnShow = [this](ui::TObject*) {
        Timer->SetEnabled(true);
        // Fills the label at once instead of leaving it blank until the first tick after 500 ms.
        show_datetime();
        Edit->SetFocus();
    };
}

void Tf_morvapw::show_datetime() {
    const TDateTime now = nowDateTime();
    l_datetime->SetCaption(dateToStr(now) + "-" + timeToStr(now));
}

// Takes the HMAC-SHA256 of the date text under the expert key, reads its first four bytes as a
// big-endian number and keeps the remainder by 100. Bytes 00 00 01 2D give 301, hence code 1.
int32_t Tf_morvapw::getcode(int year, int month, int day) {
    const auto key = u_secrets::get(u_secrets::expert_key);
    if (!key) return -1;
    char date[32];
    // The zero padding is part of the hashed text: 5 March 2024 must become "2024-03-05", as any
    // other spelling yields a different code.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key->data(), static_cast<int>(key->size()),
         reinterpret_cast<const unsigned char*>(date), std::char_traits<char>::length(date), mac,
         &len);
    // The casts keep the shifts unsigned. A first byte of 128 or more would otherwise reach the
    // sign bit, and a negative remainder could be mistaken for the -1 of a missing key.
    const uint32_t v =
        (uint32_t(mac[0]) << 24) | (uint32_t(mac[1]) << 16) | (uint32_t(mac[2]) << 8) | mac[3];
    return static_cast<int32_t>(v % 100);
}

// Uses the clock at the moment of the call, so a code typed before midnight but confirmed after it
// is compared with the new day's.
int32_t Tf_morvapw::getcode() {
    const TDateParts t = decodeDateTime(nowDateTime());
    return getcode(t.year, t.month, t.day);
}

void Tf_morvapw::EditKeyPress(char& key) {
    if (key != '\r') return;
    // Clears the character so that the edit does not handle the Enter as well.
    key = 0;
    Timer->SetEnabled(false);
    const std::string text = Edit->Text();
    int64_t n = 0;
    const int32_t expected = getcode();
    // The order of the checks matters: a missing key must be caught before the comparison, since
    // expected is then -1 and a typed -1 would match it. Each outcome sets a modal result, so one
    // showing of the dialog allows one attempt.
    if (!tryStrToInt(text, n)) {
        ui::MessageBox(text.empty() ? "Invalid code input: no code was entered"
                                    : "Invalid code input: " + text,
                       "Code", ui::MB_OK);
        SetModalResult(ui::mrCancel);
    } else if (expected < 0) {
        ui::MessageBox("No expert key is provisioned for this user: no code is accepted.", "Code",
                       ui::MB_OK);
        SetModalResult(ui::mrCancel);
    } else if (n != expected) {
        ui::MessageBox("Wrong code input: " + std::to_string(n), "Code", ui::MB_OK);
        SetModalResult(ui::mrCancel);
    } else {
        SetModalResult(ui::mrOk);
    }
}

namespace mv_pw {

// Anything but mrOk counts as refused, including closing the form without Enter. In that case
// EditKeyPress never stopped the timer, so it is stopped here before the form goes.
bool _morvapw() {
    auto* f = new Tf_morvapw(nullptr);
    const int r = f->ShowModal();
    f->Timer->SetEnabled(false);
    delete f;
    return r == ui::mrOk;
}

}  // namespace mv_pw
