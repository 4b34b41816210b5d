#pragma once
// The one non-modal message and progress window of the program: a title, a few lines of
// text ("#" or CR separates them) and, on demand, a progress bar with percentage and times.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms.h"
#include "graphics.h"
#include "mv_otimer.h"
#include "stdctrls.h"

class Tf_mymessage : public ui::TForm {
  public:
    explicit Tf_mymessage(ui::TComponent* owner);

    ui::TMemo Memo1;
    ui::TPanel p_timer;
    ui::TLabel l_proz;
    ui::TLabel l_time;
    ui::TProgressBar p_bar;
    ui::TFont* ffont = nullptr;
    std::string ltxt, ltitle;
    int memoWidth = 100;  // the memo's width for the text shown

    // Sizes the window to its content with a 10-pixel border.
    void fitToContent();
};

class omessage_tool {
  public:
    o_timer* ot = nullptr;
    Tf_mymessage* fmymessage = nullptr;

    omessage_tool() = default;
    ~omessage_tool();
    omessage_tool(const omessage_tool&) = delete;
    omessage_tool& operator=(const omessage_tool&) = delete;

    void init(const std::string& title, const std::string& text);
    // withBar: the window has the progress bar (as pbar3 shows it) from its first show.
    void show(const std::string& title, const std::string& text, bool withBar = false);
    void show_test(const std::string& title, const std::string& text);
    void pbar(double total, double position);
    void pbar1(double total, double position);
    void pbar2(double total, double position);
    void pbar3(double total, double position);
    void pbar0(double total, double position);
    void reset_timer();
    ui::TFont* getfont() const { return fmymessage ? fmymessage->ffont : nullptr; }
    void setfont(const ui::TFont& font);
    ui::TFont* font() const { return getfont(); }
    void hide();
    void unhide();
    void close();
    // A wait of several steps is one window: from hold to its release a hide or close shows
    // the held text again instead of taking the window down. Holds nest.
    void hold(const std::string& title, const std::string& text);
    void release();
    bool visible() const;
    void free();

  private:
    void create();
    void showText(const std::string& title, const std::string& text, bool sameTextShortcut,
                  bool withBar);
    void redraw();
    std::unique_ptr<ui::TFont> chosenFont_;
    std::vector<std::pair<std::string, std::string>> held_;  // title and text per hold
    int heldWidth_ = 0, heldHeight_ = 0;                     // the largest text of the hold so far
};

// Holds the window of a tool (if any) for one wait, shown with its text at once.
class omessage_hold {
  public:
    omessage_hold(omessage_tool* tool, const std::string& title, const std::string& text)
        : tool_(tool) {
        if (tool_) tool_->hold(title, text);
    }
    ~omessage_hold() {
        if (tool_) tool_->release();
    }
    omessage_hold(const omessage_hold&) = delete;
    omessage_hold& operator=(const omessage_hold&) = delete;

  private:
    omessage_tool* tool_;
};
