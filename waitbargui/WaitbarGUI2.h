#pragma once
// The small borderless "Please wait..." window: a bold upper text, an optional progress bar and
// an optional lower text. It never blocks the caller.

#include <string>

#include "forms.h"
#include "stdctrls.h"

class TRvWaitbar : public ui::TForm {
  public:
    // Hidden, 322 x 62, its panel held at 320 x 60.
    explicit TRvWaitbar(ui::TComponent* owner);

    // Texts of 40 bytes or more are shortened; an empty lower text hides the lower label, a
    // negative progress the bar. Shows the window (not modally) and lets pending messages run.
    void SetStatusText(const std::string& top, const std::string& bottom, int progress);
    // Progress 0, window hidden.
    void CloseBar();

    // A text of 40 bytes or more as its first 19, "..." and its last 21.
    static std::string Shorten(const std::string& text);

    ui::TPanel Panel{this};
    ui::TLabel StatusTop{this};
    ui::TProgressBar Progressbar{this};
    ui::TLabel StatusBottom{this};
};
