// The 16-pixel pictures of the service window's tool buttons, drawn once into one image list
// that both tool bars show.

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "ADC.h"

namespace {

using Draw = std::function<void(ui::TCanvas&)>;

// The colours keep red in the low byte and blue in the high one, so 0x0000D0 is a red and 0x00C8F0
// mixes F0 of red with C8 of green into a yellow.
constexpr ui::TColor kInk{0x404040}, kGreen{0x00A000}, kRed{0x0000D0}, kBlue{0xC06000},
    kYellow{0x00C8F0}, kGrey{0x909090}, kWhite{0xFFFFFF};

// Sets the width on every call, so a width of 2 or 3 left by an earlier step cannot carry over
// into the next outline.
void pen(ui::TCanvas& c, ui::TColor color, int width = 1) {
    c.Pen().Color = color;
    c.Pen().Width = width;
}
void brush(ui::TCanvas& c, ui::TColor color) {
    c.Brush().Color = color;
    c.Brush().Style = ui::bsSolid;
}
void line(ui::TCanvas& c, int x0, int y0, int x1, int y1) {
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
}
// Fills only columns 1 to 8, which leaves the right side free for the sound lines or the cross. It
// leaves the pen thin and dark, so a caller that wants another colour sets its pen after this
// call.
void speaker(ui::TCanvas& c) {
    pen(c, kInk);
    brush(c, kGrey);
    c.Polygon({{1, 6}, {4, 6}, {8, 2}, {8, 13}, {4, 9}, {1, 9}});
}
// Takes two opposite corners and joins both pairs: 10, 5, 14, 10 gives one stroke from (10, 5) to
// (14, 10) and one from (10, 10) to (14, 5).
void cross(ui::TCanvas& c, int l, int t, int r, int b) {
    pen(c, kRed, 2);
    line(c, l, t, r, b);
    line(c, l, b, r, t);
}

// Button name and its picture.
const std::vector<std::pair<std::string_view, Draw>>& Pictures() {
    // The position in this table is also the picture's index in the image list, because ToolImages
    // adds the entries in this order and ToolImageIndex returns the position it finds. Entries can
    // therefore be moved or inserted freely, but a name has to equal the Name of the button that
    // shows it, or the lookup misses.
    static const std::vector<std::pair<std::string_view, Draw>> kPictures = {
        {"tbtnScanAndConnect",
         [](ui::TCanvas& c) {  // a magnifier over a plug
             pen(c, kInk, 2);
             brush(c, kWhite);
             c.Ellipse(1, 1, 10, 10);
             line(c, 9, 9, 14, 14);
         }},
        {"tbtnVersion",
         [](ui::TCanvas& c) {  // "i" in a blue disc
             pen(c, kBlue);
             brush(c, kBlue);
             c.Ellipse(1, 1, 15, 15);
             pen(c, kWhite, 2);
             // The stem runs from row 7 to 12 and the dot sits at rows 4 to 5; the gap between
             // them makes the letter readable.
             line(c, 8, 7, 8, 12);
             line(c, 8, 4, 8, 5);
         }},
        {"tbtnOpenParam",
         [](ui::TCanvas& c) {  // an open folder
             pen(c, kInk);
             brush(c, kYellow);
             c.Polygon({{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}});
             // The white front flap comes second so that it covers the lower part of the yellow
             // back.
             brush(c, kWhite);
             c.Polygon({{3, 8}, {15, 8}, {13, 13}, {1, 13}});
         }},
        {"tbtnSaveParam",
         [](ui::TCanvas& c) {  // a disk
             pen(c, kInk);
             brush(c, kBlue);
             c.Rectangle(1, 1, 15, 15);
             brush(c, kWhite);
             c.Rectangle(4, 1, 12, 6);
             c.Rectangle(3, 9, 13, 15);
         }},
        {"tbtnStartReadingData",
         [](ui::TCanvas& c) {
             pen(c, kGreen);
             brush(c, kGreen);
             c.Polygon({{3, 1}, {14, 8}, {3, 15}});
         }},
        {"tbtnStopReadingData",
         [](ui::TCanvas& c) {
             pen(c, kRed);
             brush(c, kRed);
             c.Rectangle(3, 3, 13, 13);
         }},
        {"tbtnAudioOnUsbLoop",
         [](ui::TCanvas& c) {
             speaker(c);
             pen(c, kGreen);
             line(c, 10, 5, 12, 3);
             line(c, 10, 8, 14, 8);
             line(c, 10, 11, 12, 13);
         }},
        {"tbtnAudioOffUsbLoop",
         [](ui::TCanvas& c) {
             speaker(c);
             cross(c, 10, 5, 14, 10);
         }},
        {"tbtnSetting",
         [](ui::TCanvas& c) {  // three sliders
             pen(c, kInk);
             for (int y : {3, 8, 13}) line(c, 1, y, 15, y);
             // The knobs are drawn after the tracks to cover them. Each is five rows high around
             // its track: rows 1 to 6 around y = 3, 6 to 11 around y = 8 and 11 to 16 around y =
             // 13.
             brush(c, kGrey);
             c.Rectangle(9, 1, 12, 6);
             c.Rectangle(3, 6, 6, 11);
             c.Rectangle(10, 11, 13, 16);
         }},
        {"tbtnDataDiagrams",
         [](ui::TCanvas& c) {  // axes and a curve
             pen(c, kInk);
             line(c, 1, 1, 1, 14);
             line(c, 1, 14, 15, 14);
             pen(c, kRed, 2);
             c.Polyline({{2, 10}, {5, 4}, {8, 11}, {11, 6}, {14, 8}});
         }},
        {"tbtnHexViewer",
         [](ui::TCanvas& c) {  // rows of bytes
             pen(c, kInk);
             brush(c, kWhite);
             c.Rectangle(0, 1, 16, 15);
             pen(c, kBlue);
             // Three rows of three dashes, each 3 pixels long with 2 between them: x runs from 2
             // to 5, 7 to 10 and 12 to 15.
             for (int y : {4, 7, 10})
                 for (int x : {2, 7, 12}) line(c, x, y, x + 3, y);
         }},
        {"tbtnExpertDialog",
         [](ui::TCanvas& c) {  // a wrench
             pen(c, kInk, 3);
             line(c, 3, 13, 10, 6);
             // The head follows the handle, so its grey fill hides the handle's upper end at (10,
             // 6).
             pen(c, kInk, 2);
             brush(c, kGrey);
             c.Ellipse(8, 1, 15, 8);
         }},
        {"tbtnScreenshot",
         [](ui::TCanvas& c) {  // a camera
             pen(c, kInk);
             brush(c, kGrey);
             c.Rectangle(1, 4, 15, 14);
             c.Rectangle(4, 2, 8, 4);
             brush(c, kWhite);
             c.Ellipse(5, 6, 12, 13);
         }},
        {"tbtnExit",
         [](ui::TCanvas& c) {  // a door and an arrow out
             pen(c, kInk);
             brush(c, kGrey);
             c.Rectangle(1, 1, 8, 15);
             pen(c, kRed, 2);
             // The shaft starts at x = 6, inside the door that ends at x = 8, so the arrow seems
             // to come out of it; all three strokes meet at the tip (14, 8).
             line(c, 6, 8, 14, 8);
             line(c, 11, 5, 14, 8);
             line(c, 11, 11, 14, 8);
         }},
        {"tbtnTestFunction",
         [](ui::TCanvas& c) {  // a stopwatch
             pen(c, kInk);
             brush(c, kWhite);
             c.Ellipse(2, 3, 15, 16);
             line(c, 7, 1, 10, 1);
             pen(c, kRed);
             // Both hands start at (8, 9), about the middle of the dial.
             line(c, 8, 9, 8, 5);
             line(c, 8, 9, 11, 11);
         }},
        {"StopDisconnectExit",
         [](ui::TCanvas& c) {  // stop sign with a bar
             pen(c, kRed);
             brush(c, kRed);
             // An octagon: the square from 1 to 15 with 4 pixels cut off at each corner.
             c.Polygon({{5, 1}, {11, 1}, {15, 5}, {15, 11}, {11, 15}, {5, 15}, {1, 11}, {1, 5}});
             pen(c, kWhite, 2);
             line(c, 4, 8, 12, 8);
         }},
    };
    return kPictures;
}

// Each picture once, in table order; the image list lives as long as the library.
ui::TImageList& ToolImages() {
    // The static initialiser draws the pictures on the first call only; later calls return the
    // same list. Nothing deletes it, so the address given to the tool bars stays valid.
    static ui::TImageList* list = [] {
        auto* l = new ui::TImageList(nullptr);
        l->SetSize(16, 16);
        for (const auto& [name, draw] : Pictures()) {
            ui::TBitmap bmp;
            bmp.SetRaster(16, 16, std::vector<uint32_t>(16 * 16, 0));  // transparent
            draw(bmp.Canvas());
            // Each table entry needs exactly one Add. Skipping one would shift all later pictures
            // against the indices that ToolImageIndex returns.
            l->Add(bmp);
        }
        return l;
    }();
    return *list;
}

// Replaces the two alias names first, then searches the table from the start. For example,
// "tbtnAudioOnMearingLoop" becomes "tbtnAudioOnUsbLoop" and gives 6, while "tbtnVersion" gives 1.
int ToolImageIndex(std::string_view name) {
    // The measuring loop's audio buttons show the USB loop's pictures; only one pair is shown at
    // once.
    if (name == "tbtnAudioOnMearingLoop") name = "tbtnAudioOnUsbLoop";
    if (name == "tbtnAudioOffMearingLoop") name = "tbtnAudioOffUsbLoop";
    const auto& pictures = Pictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].first == name) return static_cast<int>(i);
    // A name without a picture gives -1, which SetToolImages passes on as the button's image
    // index.
    return -1;
}

}  // namespace

void TMainForm::SetToolImages() {
    for (ui::TToolBar* bar : {&AdvToolBar, &AdvToolBarExpert}) {
        bar->SetImages(&ToolImages());
        // The cast yields null for controls that are not tool buttons, and a button with a caption
        // keeps the image index it had.
        for (ui::TControl* c : bar->ControlList())
            if (auto* b = dynamic_cast<ui::TToolButton*>(c); b && b->Caption().empty())
                b->SetImageIndex(ToolImageIndex(b->Name()));
    }
}
