/*
 * Turns the current measurement into a printable report, shows it as a preview and writes it as a
 * PDF. The layout is a text template of pages and named objects in millimetres; start_it loads it,
 * and the fill methods find objects by name and put in patient data, results and pictures of the
 * charts. Extra pages for logs and screenshots are appended, then render turns the whole template
 * into page records. The preview boxes and the PDF export both draw those same records, so they
 * show the same pages. While the pictures are taken the screen's scopes wear print colours; their
 * earlier state waits in g_saved and has to be given back before the run ends.
 */
#include "uf_report.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "Pages.h"
#include "colours.h"
#include "grids.h"
#include "k_about.h"
#include "mv_omess.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mymessage.h"
#include "sys.h"
#include "u_fileconvert.h"
#include "uc_db.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_comments.h"
#include "uf_export.h"
#include "uf_main.h"
#include "uf_settings.h"
#include "ufr_channelmess.h"
#include "ufr_hochlabel.h"
#include "ut_trx.h"

Tf_report* f_report = nullptr;

namespace fs = std::filesystem;

namespace report {

namespace {

// from_text wants exactly this text as the first line that is neither empty nor a # line; a
// template with another first line is refused.
constexpr const char* kMagic = "TRX_Report 1";
constexpr int kPpi = 150;
// In bytes, 1048576. load tests it before it reads the file and from_text again on the text it is
// given.
constexpr size_t kMaxFile = 1 << 20;
constexpr size_t kMaxPages = 16;
// Counted over all pages of a template together, not per page.
constexpr size_t kMaxObjects = 1000;

// The style is a set of letters in any order, so "BU" is bold and underlined. The text is cut at
// line feeds into lines; an empty text leaves the object with no line at all, to be filled later
// by name.
Object memo(const std::string& name, double l, double t, double w, double h, int px,
            const std::string& style, HAlign ha, const std::string& text, Kind kind = Kind::Memo) {
    Object o;
    o.kind = kind;
    o.name = name;
    o.left = l;
    o.top = t;
    o.width = w;
    o.height = h;
    o.fontPx = px;
    o.bold = style.find('B') != std::string::npos;
    o.underline = style.find('U') != std::string::npos;
    o.italic = style.find('I') != std::string::npos;
    o.halign = ha;
    if (!text.empty()) {
        std::string line;
        std::istringstream in(text);
        while (std::getline(in, line, '\n')) o.lines.push_back(line);
    }
    return o;
}
Object picture(const std::string& name, double l, double t, double w, double h) {
    Object o;
    o.kind = Kind::Picture;
    o.name = name;
    o.left = l;
    o.top = t;
    o.width = w;
    o.height = h;
    return o;
}

// Joins the lines into one field of the template's line format. A line break becomes a backslash
// and an n, so a backslash in the text is doubled to keep the two apart. A stray carriage return
// or line feed inside a line becomes a blank, because it would end the template line early. Bars
// stay as they are, since the text is the last field.
std::string escape(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) s += "\\n";
        for (char c : lines[i]) {
            if (c == '\\')
                s += "\\\\";
            else if (c == '\r' || c == '\n')
                s += ' ';
            else
                s += c;
        }
    }
    return s;
}
// The reverse of escape, in one pass from left to right: a doubled backslash followed by n gives a
// backslash and the letter n, not a line break. A backslash before another character, or at the
// very end, is kept as it stands. An empty field gives no lines rather than one empty line.
std::vector<std::string> unescape(const std::string& s) {
    std::vector<std::string> lines;
    if (s.empty()) return lines;
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            if (s[i + 1] == 'n') {
                lines.push_back(cur);
                cur.clear();
                ++i;
                continue;
            }
            if (s[i + 1] == '\\') {
                cur += '\\';
                ++i;
                continue;
            }
        }
        cur += s[i];
    }
    lines.push_back(cur);
    return lines;
}

// %g keeps six significant digits and drops trailing zeros: 15.6 stays 15.6 and 1234.567 becomes
// 1234.57.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
// The number has to use up the whole field and lie within lo and hi, ends included. The isfinite
// test is needed because strtod also reads "nan", which would pass both comparisons. On failure
// out keeps its old value.
bool parseNum(const std::string& s, double lo, double hi, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}
// Stops cutting once one field is left, which takes the rest with its bars: with maxFields 3,
// "a|b|c|d" gives "a", "b" and "c|d". At least one field comes back, so a caller may read f[0]
// untested.
std::vector<std::string> split(const std::string& line, size_t maxFields) {
    std::vector<std::string> f;
    size_t start = 0;
    while (f.size() + 1 < maxFields) {
        const size_t bar = line.find('|', start);
        if (bar == std::string::npos) break;
        f.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    f.push_back(line.substr(start));
    return f;
}

}  // namespace

// The pointer leads into the pages vector, so it must not be kept across adding a page. The first
// page of that name wins.
Page* Template::page(const std::string& name) {
    for (auto& p : pages)
        if (p.name == name) return &p;
    return nullptr;
}
// Searches all pages in order and takes the first match, so a name used on several pages reaches
// only the first. The log columns share their names from page to page, which is why add_logs looks
// through its own page instead.
Object* Template::find(const std::string& name) {
    for (auto& p : pages)
        for (auto& o : p.objects)
            if (o.name == name) return &o;
    return nullptr;
}

// The default layout, which start_it saves when no template file exists. The object names are the
// link to the code that fills them: fill passes over a name it does not find, so renaming an
// object here leaves it unfilled without a message.
Template builtin() {
    Template t;
    Page p1;
    p1.name = "Page1";
    const HAlign L = HAlign::Left, C = HAlign::Center, R = HAlign::Right;
    p1.objects = {
        memo("Title", 62, 0, 56, 10, 19, "BU", C, "   Tarnex Report   "),
        memo("l_version", 0, 10, 60, 5, 13, "B", L, ""),
        memo("date", 155, 10, 25, 5, 13, "B", R, "[DATE]", Kind::SysMemo),
        memo("l_pat", 0, 20, 180, 10, 16, "BU", C, "   Patient:   "),
        memo("l_pat1", 0, 30, 50, 30, 13, "B", L, ""),
        memo("l_pat2", 50, 30, 130, 30, 13, "B", R, ""),
        memo("l_meas", 0, 60, 180, 10, 16, "BU", C, "   Measure:   "),
        memo("l_meas1", 0, 70, 50, 25, 13, "B", L, ""),
        memo("l_meas2", 50, 70, 130, 25, 13, "B", L, ""),
        memo("l_probes", 0, 99, 180, 10, 16, "BU", C, "  Probes:   "),
        memo("l_probes0", 0, 110, 45, 25, 13, "B", L, ""),
        memo("l_probes1", 45, 110, 45, 25, 13, "B", C, ""),
        memo("l_probes2", 90, 110, 45, 25, 13, "B", C, ""),
        memo("l_probes3", 135, 110, 45, 25, 13, "B", C, ""),
        memo("l_channels", 0, 140, 180, 10, 16, "BU", C, "  Total Results:   "),
        memo("l_duration", 0, 150, 180, 5, 13, "B", C, ""),
        memo("l_channels0", 0, 155, 45, 25, 13, "B", L, ""),
        memo("l_channels1", 45, 155, 45, 25, 13, "B", C, ""),
        memo("l_channels2", 90, 155, 45, 25, 13, "B", C, ""),
        memo("l_channels3", 135, 155, 45, 25, 13, "B", C, ""),
        memo("l_comments", 0, 190, 180, 10, 16, "", C, "Available Comments: "),
        memo("l_comments1", 10, 200, 90, 25, 13, "", L, ""),
        memo("l_comments2", 100, 200, 80, 25, 13, "", L, ""),
        memo("l_observer", 110, 270, 50, 5, 16, "B", C, ""),
        memo("SysMemo4", 58, 281, 64, 5, 13, "B", C, "[PAGE#] of [TOTALPAGES#]", Kind::SysMemo),
    };
    for (auto& o : p1.objects) {
        if (o.name.rfind("l_pat", 0) == 0 || o.name.rfind("l_meas", 0) == 0 ||
            o.name.rfind("l_probes", 0) == 0 || o.name.rfind("l_channels", 0) == 0 ||
            o.name.rfind("l_comments", 0) == 0)
            o.stretch =
                o.name.size() > 6 && std::isdigit(static_cast<unsigned char>(o.name.back()));
        if (o.name == "l_observer") o.frameTop = true;
    }
    t.pages.push_back(p1);
    // One page for each of three channels; channelsides puts channel number 0 on page 2, 1 on page
    // 3 and 2 on page 4. The page number is part of the object names, so the heading's left half
    // on page 2 is l_pat21. addpage copies its heading, title and footer from page 2.
    for (int n = 2; n <= 4; ++n) {
        Page p;
        p.name = "Page" + std::to_string(n);
        const std::string d = std::to_string(n);
        Object head = memo("l_pat" + d + "1", 0, 0, 80, 10, 13, "B", L,
                           n == 2 ? "Patient :\nMeasure:" : "Patient + Measure");
        Object head2 = memo("l_pat" + d + "2", 80, 0, 100, 10, 13, "B", R, "Patient + Measure");
        Object title = memo("l_channel" + d, 0, 10, 180, 10, 16, "BU", C, "Channel");
        title.valign = VAlign::Bottom;
        p.objects = {head,
                     head2,
                     title,
                     picture("p_tc" + d, 6, 24, 179, 15.6),
                     memo("l_num" + d, 0, 40, 180, 5, 13, "B", C, "Numbers"),
                     picture("p_num" + d, 0, 45, 180, 54),
                     memo("l_vol" + d, 0, 100, 180, 5, 13, "B", C, "Volume in nl"),
                     picture("p_vol" + d, 0, 105, 180, 54),
                     memo("l_hinum" + d, 0, 160, 180, 5, 13, "B", C, "Histogram Numbers"),
                     picture("p_hinum" + d, 0, 165, 180, 54),
                     memo("l_hivol" + d, 0, 220, 180, 5, 13, "B", C, "Histogram Volume"),
                     picture("p_hivol" + d, 0, 225, 180, 54),
                     memo("SysMemo" + std::to_string(n - 1), 56, 282, 68, 5, 13, "B", C,
                          "[PAGE#] of [TOTALPAGES#]", Kind::SysMemo)};
        p.objects[0].stretch = p.objects[1].stretch = true;
        t.pages.push_back(p);
    }
    return t;
}

// Writes what from_text reads, field for field, so a change of order or count has to be made in
// both. Only the geometry, font, flags and text are kept; visibility, pictures and drawings belong
// to one run and are not written. A bar in a page, object or font name would shift the fields
// after it.
std::string to_text(const Template& t) {
    std::ostringstream out;
    out << kMagic << "\n";
    out << "# One page per \"page\" line (name|paper|width|height|margins left|right|top|bottom, "
           "mm), then its\n"
           "# objects: memo or sysmemo|name|left|top|width|height|font|px|style B U I|align L C "
           "R|T C B|flags F S N|text\n"
           "# (\\n breaks a line), or picture|name|left|top|width|height.\n";
    for (const auto& p : t.pages) {
        out << "page|" << p.name << "|" << p.paper << "|" << num(p.width) << "|" << num(p.height)
            << "|" << num(p.marginLeft) << "|" << num(p.marginRight) << "|" << num(p.marginTop)
            << "|" << num(p.marginBottom) << "\n";
        for (const auto& o : p.objects) {
            if (o.kind == Kind::Picture) {
                out << "picture|" << o.name << "|" << num(o.left) << "|" << num(o.top) << "|"
                    << num(o.width) << "|" << num(o.height) << "\n";
                continue;
            }
            std::string style =
                std::string(o.bold ? "B" : "") + (o.underline ? "U" : "") + (o.italic ? "I" : "");
            // N stands for no wrapping, the reverse of the member: it is written when wordWrap is
            // off, and a template line without it wraps.
            std::string flags = std::string(o.frameTop ? "F" : "") + (o.stretch ? "S" : "") +
                                (o.wordWrap ? "" : "N");
            // A dash takes the place of an empty style or flag field, so that these fields are
            // easy to see in a template edited by hand.
            out << (o.kind == Kind::SysMemo ? "sysmemo|" : "memo|") << o.name << "|" << num(o.left)
                << "|" << num(o.top) << "|" << num(o.width) << "|" << num(o.height) << "|"
                << o.fontName << "|" << o.fontPx << "|" << (style.empty() ? "-" : style) << "|"
                << (o.halign == HAlign::Left     ? "L"
                    : o.halign == HAlign::Center ? "C"
                                                 : "R")
                << "|"
                << (o.valign == VAlign::Top      ? "T"
                    : o.valign == VAlign::Center ? "C"
                                                 : "B")
                << "|" << (flags.empty() ? "-" : flags) << "|" << escape(o.lines) << "\n";
        }
    }
    return out.str();
}

// Strict reader: an unknown object type, a wrong number of fields or a value out of range refuses
// the whole text. The pages are gathered in r and moved to t only at the end, so after a failure t
// has no pages rather than half a layout.
bool from_text(const std::string& text, Template& t) {
    t.pages.clear();
    if (text.size() > kMaxFile) return false;
    std::istringstream in(text);
    std::string line;
    bool magic = false;
    size_t objects = 0;
    Template r;
    while (std::getline(in, line)) {
        // Takes off the carriage return of files with Windows line ends, which getline leaves on
        // the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!magic) {
            if (line != kMagic) return false;
            magic = true;
            continue;
        }
        // 13 is the field count of a memo line, so bars in its text stay in the last field. Page
        // and picture lines have fewer fields, and there a surplus bar makes the count wrong and
        // refuses the text.
        const auto f = split(line, 13);
        if (f[0] == "page") {
            if (f.size() != 9 || f[1].empty() || r.pages.size() >= kMaxPages) return false;
            Page p;
            p.name = f[1];
            double paper = 0;
            if (!parseNum(f[2], 0, 1000, paper) || !parseNum(f[3], 1, 2000, p.width) ||
                !parseNum(f[4], 1, 2000, p.height) || !parseNum(f[5], 0, 500, p.marginLeft) ||
                !parseNum(f[6], 0, 500, p.marginRight) || !parseNum(f[7], 0, 500, p.marginTop) ||
                !parseNum(f[8], 0, 500, p.marginBottom))
                return false;
            p.paper = int(paper);
            r.pages.push_back(p);
            continue;
        }
        // An object belongs to the last page line above it, so one before the first page line is
        // refused.
        if (r.pages.empty() || ++objects > kMaxObjects) return false;
        Object o;
        const bool isPicture = f[0] == "picture";
        if (isPicture) {
            if (f.size() != 6) return false;
            o.kind = Kind::Picture;
        } else if (f[0] == "memo" || f[0] == "sysmemo") {
            if (f.size() != 13) return false;
            o.kind = f[0] == "memo" ? Kind::Memo : Kind::SysMemo;
        } else
            return false;
        o.name = f[1];
        if (o.name.empty() || !parseNum(f[2], -2000, 2000, o.left) ||
            !parseNum(f[3], -2000, 2000, o.top) || !parseNum(f[4], 0, 2000, o.width) ||
            !parseNum(f[5], 0, 2000, o.height))
            return false;
        if (!isPicture) {
            double px = 0;
            if (f[6].empty() || f[6].size() > 64 || !parseNum(f[7], 1, 400, px)) return false;
            o.fontName = f[6];
            // The size is cut to a whole number: 13.9 becomes 13.
            o.fontPx = int(px);
            if (f[8] != "-" && f[8].find_first_not_of("BUI") != std::string::npos) return false;
            o.bold = f[8].find('B') != std::string::npos;
            o.underline = f[8].find('U') != std::string::npos;
            o.italic = f[8].find('I') != std::string::npos;
            if (f[9] == "L")
                o.halign = HAlign::Left;
            else if (f[9] == "C")
                o.halign = HAlign::Center;
            else if (f[9] == "R")
                o.halign = HAlign::Right;
            else
                return false;
            if (f[10] == "T")
                o.valign = VAlign::Top;
            else if (f[10] == "C")
                o.valign = VAlign::Center;
            else if (f[10] == "B")
                o.valign = VAlign::Bottom;
            else
                return false;
            if (f[11] != "-" && f[11].find_first_not_of("FSN") != std::string::npos) return false;
            o.frameTop = f[11].find('F') != std::string::npos;
            o.stretch = f[11].find('S') != std::string::npos;
            o.wordWrap = f[11].find('N') == std::string::npos;
            o.lines = unescape(f[12]);
            if (o.lines.size() > 1000) return false;
        }
        r.pages.back().objects.push_back(std::move(o));
    }
    if (!magic || r.pages.empty()) return false;
    t = std::move(r);
    return true;
}

// The text goes to a neighbouring .part file first and is then renamed, so an interrupted write
// does not leave half a template under the real name. The .part file is removed when the rename
// fails.
bool save(const Template& t, const std::string& file) {
    const fs::path path = sys::pathFromCp1252(file);
    const fs::path tmp = path.string() + ".part";
    if (!sys::writeFile(tmp, to_text(t))) return false;
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) fs::remove(tmp, ec);
    return fs::exists(path);
}

// t is emptied at once, so it has no pages after any failure, whether the file is absent, too
// large, unreadable or refused by from_text.
bool load(const std::string& file, Template& t) {
    t.pages.clear();
    std::error_code ec;
    const fs::path path = sys::pathFromCp1252(file);
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFile) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    return from_text(s.str(), t);
}

std::vector<std::shared_ptr<const ui::PageRecord>> render(const Template& t,
                                                          const std::string& date) {
    std::vector<std::shared_ptr<const ui::PageRecord>> out;
    const int total = int(t.pages.size());
    // Millimetres to page pixels, rounded to the nearest.
    auto px = [](double mm) { return int(std::lround(mm * kPpi / 25.4)); };
    for (int n = 0; n < total; ++n) {
        const Page& p = t.pages[size_t(n)];
        auto rec = std::make_shared<ui::PageRecord>();
        rec->Width = px(p.width);
        rec->Height = px(p.height);
        rec->PpiX = rec->PpiY = kPpi;
        ui::TPageCanvas c;
        c.Attach(rec);
        c.Brush().Color = ui::clWhite;
        // Paints the paper white first, since the objects do not cover the whole page.
        c.FillRect({0, 0, rec->Width, rec->Height});
        for (const Object& o : p.objects) {
            if (!o.visible) continue;
            // The edges are rounded from their absolute places, not from a rounded width, so two
            // boxes that meet in the template, such as l_meas1 ending and l_meas2 starting at 50
            // mm, also meet on the same pixel.
            const ui::TRect r{px(p.marginLeft + o.left), px(p.marginTop + o.top),
                              px(p.marginLeft + o.left + o.width),
                              px(p.marginTop + o.top + o.height)};
            // A drawing goes before a picture when an object has both; with neither the box stays
            // blank.
            if (o.kind == Kind::Picture) {
                if (o.drawing)
                    c.DrawPage(r, o.drawing);
                else if (o.picture && !o.picture->Empty())
                    c.StretchDraw(r, *o.picture);
                continue;
            }
            c.Font().SetName(o.fontName);
            // fontPx counts in 96ths of an inch and the canvas wants points of 1/72 inch: 13 gives
            // 9.75, rounded to 10 points, and 16 gives 12.
            c.Font().SetSize(std::max(1, int(std::lround(o.fontPx * 72.0 / 96.0))));
            c.Font().SetStyle(ui::TFontStyles((o.bold ? ui::fsBold : 0) |
                                              (o.underline ? ui::fsUnderline : 0) |
                                              (o.italic ? ui::fsItalic : 0)));
            c.Font().SetColor(ui::clBlack);
            // Measured on a text with a tall letter and one that reaches below the line. It is at
            // least 1 because the box height is divided by it below.
            const int lh = std::max(1, c.TextExtent("Wg").cy);
            std::vector<std::string> lines, cut;
            // Each line is taken as a copy, so the tokens stay in the template and are replaced
            // afresh on each page, in memos as well as in system memos.
            for (std::string l : o.lines) {
                // Replaces until the token is gone, so the value must not contain the token
                // itself, or the loop would not end.
                auto rep = [&l](const std::string& token, const std::string& v) {
                    for (size_t at; (at = l.find(token)) != std::string::npos;)
                        l.replace(at, token.size(), v);
                };
                rep("[PAGE#]", std::to_string(n + 1));
                rep("[TOTALPAGES#]", std::to_string(total));
                rep("[DATE]", date);
                if (!o.wordWrap || r.Width() <= 0) {
                    lines.push_back(l);
                    continue;
                }
                // Two versions are built side by side: lines holds the wrapped rows, cut holds one
                // shortened row for each source line. Which one is drawn can be told only when all
                // rows are counted.
                cut.push_back(c.Elided(l, r.Width()));
                // Runs at least once, so an empty line still takes a row and the values below it
                // stay level with their labels in the neighbouring box.
                do {
                    std::string rest;
                    lines.push_back(TrimLine(c, l, r.Width(), rest));
                    l = rest;
                } while (!l.empty());
            }
            // Wrapped lines taller than the box: each line on its own row, cut at the box's
            // edge with the mark of a cut, so that the rows stay beside their labels; nothing
            // below the box.
            if (o.wordWrap && size_t(lh) * lines.size() > size_t(std::max(0, r.Height())))
                lines = cut;
            // Drops the rows that would fall below the box. One row is kept even when the box is
            // lower than a line of text.
            lines.resize(std::min(lines.size(), size_t(std::max(1, r.Height() / lh))));
            const int block = lh * int(lines.size());
            int y = r.Top;
            if (o.valign == VAlign::Bottom)
                y = r.Bottom - block;
            else if (o.valign == VAlign::Center)
                y = r.Top + (r.Height() - block) / 2;
            const int flags = (o.halign == HAlign::Center  ? ui::tfCenter
                               : o.halign == HAlign::Right ? ui::tfRight
                                                           : ui::tfLeft) |
                              ui::tfSingleLine;
            // The text is drawn without a background of its own; the brush is made solid again
            // after the rows.
            c.Brush().Style = ui::bsClear;
            for (const auto& l : lines) {
                c.TextRectFlags({r.Left, y, r.Right, y + lh}, l, flags);
                y += lh;
            }
            c.Brush().Style = ui::bsSolid;
            if (o.frameTop) {
                c.Pen().Color = ui::clBlack;
                c.Pen().Width = std::max(1, kPpi / 96);
                c.MoveTo(r.Left, r.Top);
                c.LineTo(r.Right, r.Top);
            }
        }
        c.Attach(nullptr);
        out.push_back(rec);
    }
    return out;
}

}  // namespace report

namespace {

// What a shown control draws, as a bitmap (empty when it is not shown).
bool grab(ui::TControl* c, ui::TBitmap& out) {
    // In memory: a patient's graphs never lie in a file on their way into the report.
    ui::View* v = ui::Application::GetView();
    // Without a control or a view the result is false and out is left untouched.
    return c && v && v->GrabControl(c, out);
}

// The scope's font colour, and with it that of the marks drawn in it (the comment labels).
void set_font_colour(ui::TScope* s, ui::TColor to) {
    const ui::TColor from = s->Font().Color();
    if (from == to) return;
    // A mark carries its own colour, so changing the font alone would leave the labels in the old
    // one. Marks are read as copies, which is why the whole list is cleared and added again, and
    // only when at least one of them has the old font colour. Marks in other colours go back
    // unchanged.
    std::vector<ui::TScopeMark> marks;
    bool any = false;
    for (int i = 0; i < s->MarkCount(); ++i) {
        marks.push_back(s->Marks(i));
        if (marks.back().Color == from) {
            marks.back().Color = to;
            any = true;
        }
    }
    if (any) {
        s->ClearMarks();
        for (const ui::TScopeMark& m : marks) s->AddMark(m);
    }
    s->Font().SetColor(to);
}

// Shows the scope over its parent's whole client area in the given colours. Without recolour the
// channels keep their own colours and only background, grid and font change.
void set_scope(ui::TScope* s, bool recolour, ui::TColor fg, ui::TColor bg) {
    if (!s) return;
    s->SetVisible(true);
    s->SetAlign(ui::alClient);
    if (recolour)
        for (int k = 0; k < s->ChannelCount(); ++k) s->Channels(k).SetColor(fg);
    s->SetColor(bg);
    s->SetPlotColor(bg);
    s->SetGridColor(fg);
    set_font_colour(s, fg);
}

// What the report run changes on a scope, to give it back exactly.
struct SavedScope {
    ui::TScope* scope = nullptr;
    std::vector<ui::TColor> channels;
    ui::TColor color = 0, plot = 0, grid = 0, font = 0;
    bool visible = true;
    ui::TAlign align = ui::alNone;
    bool zoomed = false, xaxis = true;
    // The zoomed range, given back only when zoomed is set.
    double zx0 = 0, zx1 = 0, zy0 = 0, zy1 = 0;
    ui::TRect margins{};
};
// Filled when the print colours are set and emptied by restore_scopes. While it holds anything,
// some scope still has the report's settings and has to be restored.
std::vector<SavedScope> g_saved;

// Has to run before set_scope and whole_run touch the scope, since what it reads is taken as the
// state to return to.
void save_scope(ui::TScope* s) {
    if (!s) return;
    SavedScope v;
    v.scope = s;
    for (int k = 0; k < s->ChannelCount(); ++k) v.channels.push_back(s->Channels(k).Color());
    v.color = s->Color();
    v.plot = s->PlotColor();
    v.grid = s->GridColor();
    v.font = s->Font().Color();
    v.visible = s->Visible();
    v.align = s->Align();
    v.zoomed = s->Zoomed();
    v.xaxis = s->XAxis().Visible();
    s->ZoomRange(v.zx0, v.zx1, v.zy0, v.zy1);
    v.margins = s->Margins();
    g_saved.push_back(v);
}

// A time chart of the report shows the whole measurement with its time axis, whatever range
// the screen is zoomed to.
void whole_run(const TTrx* engine, ui::TScope* s) {
    if (!s || !engine) return;
    double x0, x1, y0, y1;
    s->ShownRange(x0, x1, y0, y1);
    // ZoomTo wants both axes, so the value range now shown is passed back unchanged. The duration
    // counts as at least 1, because a measurement of zero seconds would give a time range without
    // width.
    s->ZoomTo(0, std::max(1, engine->duration), y0, y1);
    s->XAxis().SetVisible(true);
}

void restore_scopes() {
    for (const SavedScope& v : g_saved) {
        ui::TScope* s = v.scope;
        // Goes only as far as both the scope and the saved list have channels, in case their
        // number has changed since.
        for (int k = 0; k < s->ChannelCount() && size_t(k) < v.channels.size(); ++k)
            s->Channels(k).SetColor(v.channels[size_t(k)]);
        s->SetColor(v.color);
        s->SetPlotColor(v.plot);
        s->SetGridColor(v.grid);
        set_font_colour(s, v.font);
        s->SetAlign(v.align);
        s->SetMargins(v.margins);
        s->XAxis().SetVisible(v.xaxis);
        // whole_run zooms a scope even if it was not zoomed before; such a scope needs a reset,
        // not a saved range.
        if (v.zoomed)
            s->ZoomTo(v.zx0, v.zx1, v.zy0, v.zy1);
        else
            s->ZoomReset();
        s->SetVisible(v.visible);
    }
    // With the list emptied, a second call changes nothing.
    g_saved.clear();
}

// The comment strip of a channel page, drawn for its box on the time mapping of the chart
// under it: the chart's plot spans the page from l to r (mm) for the times x0 to x1, with a
// tick every `step` (0: none), and its picture from cl to cr. The strip's warning signs and
// labels are those of the screen's strip, the labels spread for the page's width.
std::shared_ptr<const ui::PageRecord> strip_drawing(const report::Object& box, double cl, double cr,
                                                    double l, double r, double x0, double x1,
                                                    double step, ui::TScope& strip,
                                                    const std::vector<ui::TScopeMark>& labels,
                                                    const std::string& unit) {
    // The strip is recorded finer than the page's 150 pixels per inch and scaled into its box when
    // the page is drawn: a box 179 mm wide becomes 4228 units here.
    constexpr int ppi = 600;
    const auto px = [](double mm) { return mm * ppi / 25.4; };
    const auto at = [](double v) { return int(std::lround(v)); };
    auto page = std::make_shared<ui::PageRecord>();
    page->Width = at(px(box.width));
    page->Height = at(px(box.height));
    page->PpiX = page->PpiY = ppi;
    // An empty box, plot or time range gives no drawing. This also keeps the division by x1 - x0
    // below from dividing by zero.
    if (page->Width <= 0 || page->Height <= 0 || r <= l || x1 <= x0) return nullptr;
    ui::TPageCanvas c;
    c.Attach(page);
    const ui::TColor fg = strip.Font().Color(), bg = strip.PlotColor();
    // The chart's edges come in millimetres of the page; taking off the box's left edge makes them
    // places within the strip, so the same time stands at the same place in the strip and in the
    // chart under it.
    const double left = px(l - box.left), right = px(r - box.left);
    // Leaves 0.5 mm free above the plot and 3.2 mm below the axis for the times. In a box 15.6 mm
    // high the axis lies 12.4 mm down and the plot is 11.9 mm high.
    const double top = px(0.5), axis = page->Height - px(3.2);
    const auto xof = [&](double t) { return left + (t - x0) / (x1 - x0) * (right - left); };
    // The strip's values run from 0 on the axis to 10 at the top.
    const auto yof = [&](double v) { return axis - v / 10.0 * (axis - top); };
    c.Brush().Color = bg;
    // Colours only the part above the chart's picture, held within the box, since the box may be
    // wider or narrower than the chart.
    c.FillRect({std::max(0, at(px(cl - box.left))), 0, std::min(page->Width, at(px(cr - box.left))),
                page->Height});
    const int thin = std::max(1, at(px(0.2)));
    // The chart's ticks: dotted lines over the plot, a mark and the time under the axis.
    c.Font().SetName("Arial");
    c.Font().SetSize(7);
    c.Font().SetColor(fg);
    c.Brush().Style = ui::bsClear;
    double lastEnd = -1e9, firstStart = left;
    // Starts at the first multiple of step not before x0: with x0 = 7 and a step of 5, k is 2 and
    // the first tick stands at 10. The 1e-9 keeps a tick that lies exactly on either end from
    // being lost to rounding. With a step of 0 the loop's test fails before k is used.
    for (double k = std::ceil(x0 / step - 1e-9); step > 0 && k * step <= x1 + 1e-9; ++k) {
        const double t = k * step;
        const int x = at(xof(t));
        c.Pen().Color = strip.GridColor();
        c.Pen().Width = thin;
        c.Pen().Style = ui::psDot;
        c.MoveTo(x, at(top));
        c.LineTo(x, at(axis));
        c.Pen().Color = fg;
        c.Pen().Style = ui::psSolid;
        c.LineTo(x, at(axis + px(0.6)));
        bool plong = false;
        const std::string text =
            uf_def::get_timestr(true, 1, int32_t(std::lround(t)), plong, int32_t(std::lround(x1)));
        const ui::TSize sz = c.TextExtent(text);
        const double from = x - sz.cx / 2.0;
        // A time is left out when it would come within 1 mm of the one before or run past the
        // right edge; its tick is drawn all the same. lastEnd is below zero only until the first
        // time is written, which is how firstStart is set just once.
        if (from > lastEnd + px(1) && from + sz.cx <= page->Width) {
            if (lastEnd < 0) firstStart = from;
            c.TextOut(at(from), at(axis + px(0.7)), text);
            lastEnd = from + sz.cx;
        }
    }
    c.Pen().Color = fg;
    c.Pen().Width = thin;
    c.Pen().Style = ui::psSolid;
    c.MoveTo(at(left), at(axis));
    c.LineTo(at(right), at(axis));
    // The format of the times left of the first of them, where there is room.
    const double unitAt = firstStart - px(1.5) - c.TextWidth(unit);
    if (!unit.empty() && unitAt >= px(cl - box.left))
        c.TextOut(at(unitAt), at(axis + px(0.7)), unit);
    // The channels' warning signs: a plus at each second with a warning, in the channel's
    // colour; a channel drawn in the screen's font colour, which is the page strip's own,
    // takes the page strip's text colour.
    const int arm = at(px(0.6));
    // Brightness from 0 to 255, with the red in the low byte. A channel whose brightness is less
    // than 60 from the background's is drawn in fg: on white (255), pure yellow has 225 and is
    // replaced, while pure red has 76 and stays.
    const auto grey = [](ui::TColor v) {
        return (299 * (v & 0xFF) + 587 * ((v >> 8) & 0xFF) + 114 * ((v >> 16) & 0xFF)) / 1000;
    };
    for (int k = 0; k < std::min(3, strip.ChannelCount()); ++k) {
        ui::TScopeChannel& ch = strip.Channels(k);
        if (!ch.Visible()) continue;
        const ui::TColor own = ui::ColorToRGB(ch.Color());
        c.Pen().Color = std::abs(grey(own) - grey(ui::ColorToRGB(bg))) < 60 ? fg : own;
        for (size_t i = 0; i < ch.Count(); ++i) {
            const double t = ch.XAt(i), v = ch.YAt(i);
            // Points outside the shown times or the scale from 0 to 10 are passed over, as they
            // would land outside the plot.
            if (t < x0 || t > x1 || v < 0 || v > 10) continue;
            const int x = at(xof(t)), y = at(yof(v));
            c.MoveTo(x - arm, y);
            c.LineTo(x + arm + 1, y);
            c.MoveTo(x, y - arm);
            c.LineTo(x, y + arm + 1);
        }
    }
    // The labels, turned, each on its lane: at its time or beside it, tied to it by a line.
    // The font is as large as lets the longest stand on a lane.
    const double lane = yof(0) - yof(5);
    int size = 8;
    c.Font().SetStyle(ui::fsBold);
    // Sets the font as a side effect, because the width can be measured only in the size being
    // tried. The bold style is set beforehand for the same reason.
    const auto fits = [&](const std::string& text) {
        c.Font().SetSize(size);
        return c.TextWidth(text) <= lane;
    };
    for (const ui::TScopeMark& m : labels)
        while (size > 5 && !fits(m.Text)) --size;
    // Needed after the loop: when size falls to 5 the loop ends without another call of fits, and
    // the font would still be at 6.
    c.Font().SetSize(size);
    // The labels are turned, so their text height is the width each one takes along the time axis.
    const int thick = c.TextHeight("Ag");
    const std::vector<ui::TScopeMark> shown =
        Tf_comments::spread(labels, x0, x1, left, right - left, thick + px(0.3),
                            std::numeric_limits<double>::infinity());
    // The tie lines come before the labels, so that an opaque label covers the line's end. TextDX
    // is a shift in time, not in pixels, which is why it is added to X before the mapping.
    c.Pen().Color = fg;
    for (const ui::TScopeMark& m : shown)
        if (m.TextDX != 0) {
            c.MoveTo(at(xof(m.X)), at(axis));
            c.LineTo(at(xof(m.X + m.TextDX)), at(yof(m.Y)));
        }
    // In tenths of a degree, so 900 turns the text to run upwards. Half of thick is taken off
    // below to centre the turned text on its time.
    c.Font().SetOrientation(900);
    c.Font().SetColor(fg);
    for (const ui::TScopeMark& m : shown) {
        c.Brush().Color = bg;
        c.Brush().Style = m.Opaque ? ui::bsSolid : ui::bsClear;
        c.TextOut(at(xof(m.X + m.TextDX) - thick / 2.0), at(yof(m.Y)), m.Text);
    }
    c.Attach(nullptr);
    return page;
}

// Null when there is no engine or the slot has no channel. The slot itself is not tested; the
// callers here pass 0 to 2.
Tfr_channelmess* frame_of(const TTrx* engine, int slot) {
    if (!engine || !engine->boardchannels[size_t(slot)]) return nullptr;
    return channel_frame(engine->boardchannels[size_t(slot)]);
}

std::string fixed(double v, int precision, int digits) {
    return floatToStrFixed(v, precision, digits, '.');
}
std::string caption(const ui::TLabel* l) {
    return l ? l->Caption() : std::string();
}

// A name that the template does not have is passed over, so a template without some object still
// gives a report.
void fill(report::Template& t, const std::string& name, std::vector<std::string> lines) {
    if (report::Object* o = t.find(name)) o->lines = std::move(lines);
}

// Joined straight to the program path in start_it, so that path has to end with its separator.
const char* const kTemplateName = "TRX_Report.fr3";

}  // namespace

UI_DEFINE_CLASS(Tf_report, TFautoform, {})

Tf_report::Tf_report(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_report");
    SetCaption("PDF Report");
    SetBorderStyle(ui::bsNone);
    SetBounds(0, 0, 1280, 800);
    SetVisible(false);
    FormCreate();
}

Tf_report::~Tf_report() {
    give_free();
    // Cleared only when it points to this form, so the end of another instance leaves it alone.
    if (f_report == this) f_report = nullptr;
}

void Tf_report::FormCreate() {
    p_bleft = new ui::TPanel(this);
    p_bleft->SetName("p_bleft");
    p_bleft->SetParent(this);
    p_bleft->SetAlign(ui::alLeft);
    p_bleft->SetWidth(120);
    p_bleft->SetCaption("");
    p_bleft->SetColor(cback);
    p_bleft->Font().SetColor(cfont);
    b_pdf = new ui::TButton(this);
    b_pdf->SetName("b_pdf");
    b_pdf->SetParent(p_bleft);
    b_pdf->SetAlign(ui::alTop);
    b_pdf->SetHeight(60);
    b_pdf->SetCaption("to PDF");
    b_pdf->OnClick = [this](ui::TObject* s) { b_pdfClick(s); };
    bs_back = new ui::TButton(this);
    bs_back->SetName("bs_back");
    bs_back->SetParent(p_bleft);
    bs_back->SetAlign(ui::alBottom);
    bs_back->SetHeight(60);
    bs_back->SetCaption("Back");
    bs_back->OnClick = [this](ui::TObject* s) { bs_backClick(s); };
    report_preview = new ui::TScrollBox(this);
    report_preview->SetName("report_preview");
    report_preview->SetParent(this);
    report_preview->SetAlign(ui::alClient);
    report_preview->SetAutoScroll(true);
    report_preview->SetColor(cback);
    // Never shown; add_logs has the comment log loaded into it and takes the lines from there.
    memo_tmp = new ui::TMemo(this);
    memo_tmp->SetName("memo_tmp");
    memo_tmp->SetParent(this);
    memo_tmp->SetVisible(false);
    SetColor(cback);
}

// Ends the ShowModal call in start_it, which then gives the scopes their screen state back.
void Tf_report::bs_backClick(ui::TObject*) {
    SetModalResult(ui::mrOk);
    Close();
}

// With bright the state of up to seven scopes is stored, two for each of three channels and the
// comment strip, and then the screen's background and font colours are exchanged. Without it the
// stored state comes back; only when nothing is stored are the plain screen colours set.
void Tf_report::scope_colors(bool bright) {
    // The screen colours come back as they were when the print colours were set.
    if (!bright && !g_saved.empty()) {
        restore_scopes();
        return;
    }
    if (bright) {
        // The state read next is taken as the screen's own. Two calls with bright in a row would
        // therefore store the print colours as the ones to return to.
        g_saved.clear();
        for (int k = 0; k < 3; ++k)
            if (Tfr_channelmess* f = frame_of(engine_, k)) {
                save_scope(f->scope_hi);
                save_scope(f->scope_tc);
            }
        if (f_comments) save_scope(f_comments->scope_tc);
    }
    const ui::TColor fg = bright ? ui::TColor(cback) : ui::TColor(cfont);
    const ui::TColor bg = bright ? ui::TColor(cfont) : ui::TColor(cback);
    for (int k = 0; k < 3; ++k) {
        Tfr_channelmess* f = frame_of(engine_, k);
        if (!f) continue;
        for (ui::TScope* s : {f->scope_hi, f->scope_tc})
            if (s) s->SetVisible(false);
        set_scope(f->scope_hi, true, fg, bg);
        set_scope(f->scope_tc, true, fg, bg);
        // Has to follow set_scope, which has just given all channels the foreground colour; these
        // three are to stand out in the warning colour.
        if (f->scope_tc)
            for (int c = 12; c <= 14 && c < f->scope_tc->ChannelCount(); ++c)
                f->scope_tc->Channels(c).SetColor(cwarn);
        if (bright) whole_run(engine_, f->scope_tc);
        // The time charts of a page keep one plot area whatever their value labels' width.
        if (bright && f->scope_tc) {
            ui::TRect m = f->scope_tc->Margins();
            m.Left = std::max(m.Left, 80);
            m.Right = std::max(m.Right, 25);
            f->scope_tc->SetMargins(m);
        }
    }
    // The strip's channels keep their own colours here, since strip_drawing decides for each of
    // them whether it shows up on the background.
    if (f_comments) set_scope(f_comments->scope_tc, false, fg, bg);
    if (f_comments && bright) whole_run(engine_, f_comments->scope_tc);
}

// Fills page 1. The engine and the patient database must be there, which start_it tests before the
// call. Labels and values are separate boxes side by side, matched only by row: a new label in one
// list needs its value at the same place in the other.
void Tf_report::firstside(bool comments) {
    const r_patient& p = PatDB->actpat;
    const r_record& r = PatDB->actrec;
    using uf_export::datetimestr;
    if (oabout && oabout->FileVersion.empty()) oabout->get_info();  // the running program's record
    fill(report, "l_version", {"SW-Version: " + (oabout ? oabout->FileVersion : std::string())});
    fill(report, "l_pat1", {"PID:", "PIdent:", "Name:", "DOB:", "Sex:", "Diagnose:"});
    fill(report, "l_pat2", {datetimestr(p.PID), p.ident, p.Name, p.DOB, p.sex, p.diag});
    fill(report, "l_meas1", {"MID:", "MIdent:", "Observer:", "Note:", "abs.StartTime:"});
    fill(report, "l_meas2",
         {datetimestr(r.MID), r.ident, r.observer, r.note,
          datetimestr(engine_->allchavar.abs_startdatetime)});
    fill(report, "l_probes0",
         {"Type:", "Position:", "Size:", "Serial number:", "Calib A:", "Calib B:"});
    for (int k = 0; k < engine_->anzdev && k < 3; ++k) {
        Tvexdatacalc* c = engine_->boardchannels[size_t(k)];
        Tfr_channelmess* f = frame_of(engine_, k);
        if (!c || !c->vex) continue;
        // The column follows the channel's own number, not the slot k: channel number 0 fills
        // l_probes1 and l_channels1, the columns next to the labels.
        const int nr = c->vex->rnr.chanr + 1;
        const r_probe& pr = c->vex->rheaderakt.headerprobe;
        fill(report, "l_probes" + std::to_string(nr),
             {caption(f ? f->l_probename : nullptr), caption(f ? f->l_pos2 : nullptr),
              caption(f ? f->l_probesize : nullptr), caption(f ? f->l_probesn : nullptr),
              fixed(pr.bubprobe.calib_A, 4, 2), fixed(pr.bubprobe.calib_B, 4, 0)});
        std::vector<std::string> res;
        // Four rows, level with the labels in l_channels0. Type 1 has counts and volume but no
        // flow, type 2 only flow, and the dashes hold the rows that do not apply. For another type
        // the list is empty and so is the column.
        if (pr.typ == 1)
            res = {fixed(c->rtc.sum_num, 15, 0), fixed(c->rtc.sum_over, 15, 0),
                   fixed(c->rtc.sum_vol, 15, 2), "-"};
        else if (pr.typ == 2)
            res = {"-", "-", "-", fixed(c->rtc.mean_flow, 4, 2)};
        fill(report, "l_channels" + std::to_string(nr), res);
    }
    fill(report, "l_duration", {"Duration = " + std::to_string(engine_->duration) + "s"});
    fill(report, "l_channels0", {"Number:", "OverRanges:", "Volume in nl:", "Mean Flow in l/min:"});
    if (comments) {
        std::vector<std::string> a, b;
        ui::TStringGrid* g = f_settings ? f_settings->sg_comments : nullptr;
        // Rows 1 to 5 go to the left box and 6 to 10 to the right one. A row the grid does not
        // have still gets its number, with the fields left blank, so each box keeps its five
        // lines.
        for (int row = 1; row <= 10; ++row) {
            char nr[16];
            std::snprintf(nr, sizeof nr, "%02d", row);
            std::string line = std::string(nr) + "   -   ";
            if (g && row < g->RowCount() && g->ColCount() > 2)
                line += g->Cells(1, row) + "   -   " + g->Cells(2, row);
            else
                line += "   -   ";
            (row <= 5 ? a : b).push_back(line);
        }
        fill(report, "l_comments1", a);
        fill(report, "l_comments2", b);
    } else {
        // The boxes are hidden, not taken out, because addpage copies l_comments1 and l_comments2
        // for its text columns and makes the copies visible.
        for (const char* n : {"l_comments", "l_comments1", "l_comments2"})
            if (report::Object* o = report.find(n)) o->visible = false;
    }
    fill(report, "l_observer", {"   Observer: " + r.observer + "   "});
}

// Handles one chart of a channel page. A negative selector only empties the caption, which is done
// first for all charts because a real call appends its caption to the lines already there.
// Otherwise the frame is switched to the wanted display before anything is read, since both the
// picture and the scale label are taken from what it then shows: selectors up to 2 from scope_tc,
// higher ones from scope_hi.
void Tf_report::setit(Tfr_channelmess* frame, int n, const std::string& key, const std::string& cap,
                      int selector) {
    report::Object* memo = report.find("l_" + key + std::to_string(n));
    if (selector < 0) {
        if (memo) memo->lines.clear();
        return;
    }
    report::Object* pic = report.find("p_" + key + std::to_string(n));
    if (frame) {
        frame->show_scopechannel(selector);
        ui::TScope* s = selector <= 2 ? frame->scope_tc : frame->scope_hi;
        auto bmp = std::make_shared<ui::TBitmap>();
        // When the grab fails the picture stays as it was, so a first chart that was not caught
        // also gets no strip from align.
        if (pic && grab(s, *bmp)) pic->picture = bmp;
    }
    std::string scale;
    if (frame && frame->fr_hochlabeldia && frame->fr_hochlabeldia->Visible())
        scale = caption(frame->fr_hochlabeldia->Label1) + "^" +
                caption(frame->fr_hochlabeldia->Label2) + caption(frame->fr_hochlabeldia->Label3);
    if (memo) memo->lines.push_back(cap + " " + scale);
}

// Fills one page per channel, page 2 for channel number 0 up to page 4 for number 2; higher
// numbers have no page in the layout and are passed over. Relies on the scopes already having the
// print colours and the whole time range from scope_colors.
void Tf_report::channelsides() {
    const r_patient& p = PatDB->actpat;
    const r_record& r = PatDB->actrec;
    for (int k = 0; k < engine_->anzdev && k < 3; ++k) {
        Tvexdatacalc* c = engine_->boardchannels[size_t(k)];
        if (!c || !c->vex || c->vex->rnr.chanr > 2) continue;
        Tfr_channelmess* f = frame_of(engine_, k);
        const int n = c->vex->rnr.chanr + 2;
        const std::string d = std::to_string(n);
        fill(report, "l_pat" + d + "1",
             {uf_export::datetimestr(p.PID), uf_export::datetimestr(r.MID)});
        fill(report, "l_pat" + d + "2", {p.Name, r.ident});
        fill(report, "l_channel" + d,
             {caption(f ? f->l_probename : nullptr) + " " + caption(f ? f->l_pos2 : nullptr) + " " +
              caption(f ? f->l_probesize : nullptr) + " " + caption(f ? f->l_probesn : nullptr)});
        for (const char* key : {"num", "vol", "hinum", "hivol"}) setit(f, n, key, "", -1);
        // The strip over the first time chart, drawn on its time mapping.
        const auto align = [&] {
            report::Object* tc = report.find("p_tc" + d);
            const report::Object* chart = report.find("p_num" + d);
            if (!tc || !chart || !chart->picture || !f || !f->scope_tc || !f_comments) return;
            // align has to run straight after the "num" chart is taken: it pairs that picture's
            // width with the plot area the scope has now, and the next setit switches the scope to
            // another display.
            const ui::TRect ca = f->scope_tc->PlotArea();
            const int w = chart->picture->Width();
            if (w <= 0 || ca.Width() <= 0) return;
            double x0, x1, y0, y1;
            f->scope_tc->ShownRange(x0, x1, y0, y1);
            const double step = f->scope_tc->XAxis().ShownTickStep(x1 - x0, ca.Width(), false);
            tc->picture.reset();
            // Pixels of the picture become millimetres of the page in proportion: for a chart 180
            // mm wide at 0, taken 900 pixels wide with its plot from 80 to 875, the plot spans 16
            // to 175 mm.
            tc->drawing = strip_drawing(*tc, chart->left, chart->left + chart->width,
                                        chart->left + chart->width * ca.Left / w,
                                        chart->left + chart->width * ca.Right / w, x0, x1, step,
                                        *f_comments->scope_tc, f_comments->labels(),
                                        f_comments->vl_timeright->Caption());
        };
        const int typ = c->vex->rheaderakt.headerprobe.typ;
        if (typ == 1) {
            setit(f, n, "num", "Bubble number", 0);
            align();
            setit(f, n, "vol", "Volume in nl", 1);
            setit(f, n, "hinum", "Number Histogram", 3);
            setit(f, n, "hivol", "Volume Histogram in nl", 4);
        } else if (typ == 2) {
            setit(f, n, "num", "Flow in l/min", 2);
            align();
        }
    }
    // The pages added later count on from the four of the layout, so the first of them names its
    // title l_channel_5.
    lastpagenr = 4;
}

// Appends a page with copies of the heading, title and footer of page 2. A page titled other than
// "Screenshots" also gets two empty text columns, memol and memor. The reference holds only until
// the next page is added, because that may move the pages.
report::Page& Tf_report::addpage(const std::string& title) {
    report::Page page;
    page.name = "Page" + std::to_string(report.pages.size() + 1);
    if (report::Page* first = report.page("Page1")) {
        page.marginLeft = first->marginLeft;
        page.marginRight = first->marginRight;
        page.marginTop = first->marginTop;
        page.marginBottom = first->marginBottom;
    }
    ++lastpagenr;
    report::Object* head1 = report.find("l_pat21");
    report::Object* head2 = report.find("l_pat22");
    report::Object* sys = report.find("SysMemo1");
    report::Object* chan = report.find("l_channel2");
    report::Object* c1 = report.find("l_comments1");
    report::Object* c2 = report.find("l_comments2");
    std::vector<report::Object> objs;
    for (report::Object* o : {head1, head2, sys})
        if (o) objs.push_back(*o);
    report::Object titleCopy;
    bool hasTitle = false;
    if (chan) {
        titleCopy = *chan;
        titleCopy.name = "l_channel_" + std::to_string(lastpagenr);
        titleCopy.lines = {title};
        titleCopy.picture.reset();
        titleCopy.visible = true;
        objs.push_back(titleCopy);
        hasTitle = true;
    }
    // The copies are shown even if their originals were hidden for this run.
    for (auto& o : objs) o.visible = true;
    report.pages.push_back(page);
    report::Page& added = report.pages.back();
    added.objects = std::move(objs);
    // The title text itself decides between the two kinds of page, so it has to change together
    // with the call in add_screenshots.
    if (title != "Screenshots" && hasTitle) {
        // The gap under the title is 30 pixels of 1/96 inch, or 7.9 mm. In the default layout the
        // columns start at 27.9 mm and end at the footer's 282 mm.
        const double top = titleCopy.top + titleCopy.height + 30 * 25.4 / 96.0;
        const double bottom = sys ? sys->top : added.height - added.marginTop - added.marginBottom;
        int side = 0;
        for (report::Object* src : {c1, c2}) {
            if (src) {
                report::Object col = *src;
                col.name = side == 0 ? "memol" : "memor";
                // A log line stays on one row whatever its length, as add_logs counts lines and
                // not rows when it fills a column.
                col.wordWrap = false;
                col.visible = true;
                col.lines.clear();
                col.left = titleCopy.left + (side == 0 ? 0 : titleCopy.width / 2);
                col.width = titleCopy.width / 2;
                col.top = top;
                col.height = std::max(0.0, bottom - top);
                added.objects.push_back(col);
            }
            // Counts even when a source box is absent, so that the second box still becomes the
            // right column.
            ++side;
        }
    }
    return added;
}

// Loads the measurement's comment log through the hidden memo, drops empty lines and spreads the
// rest over as many pages as needed, 60 lines to a column: 250 lines take three pages, the last
// with 10 in its left column.
void Tf_report::add_logs() {
    memo_tmp->Lines().Clear();
    memo_tmp->SetWidth(200);
    const std::string cmt = (PatDB ? PatDB->aktmessdat() : std::string()) + ".trx" + ".cmt";
    // Anything but 0 means that there is no log to show; the value stays when the file or the
    // converter is absent, and then no page is added.
    int32_t result = 10;
    if (fileconvert && fileconvert->tfilecmt && fs::exists(sys::pathFromCp1252(cmt))) {
        auto& bin = fileconvert->tfilecmt->fcmtbin;
        if (bin && !bin->is_open()) bin->fname = cmt;
        result = fileconvert->tfilecmt->load_all(memo_tmp);
    }
    if (result == 0) {
        std::vector<std::string> lines;
        for (int k = 0; k < memo_tmp->Lines().Count(); ++k)
            if (!memo_tmp->Lines()[k].empty()) lines.push_back(memo_tmp->Lines()[k]);
        size_t next = 0;
        int pagenr = 0;
        while (next < lines.size()) {
            report::Page& page = addpage("Logpage " + std::to_string(++pagenr));
            for (const char* col : {"memol", "memor"})
                for (auto& o : page.objects)
                    if (o.name == col)
                        while (o.lines.size() < 60 && next < lines.size())
                            o.lines.push_back(lines[next++]);
            bool hasColumns = false;
            for (auto& o : page.objects)
                hasColumns = hasColumns || o.name == "memol" || o.name == "memor";
            // A template without the comment boxes gives pages without columns. No line would be
            // taken from the list then, and the loop would add pages without end.
            if (!hasColumns) break;
        }
    }
    if (fileconvert) fileconvert->close();
}

// Takes the pictures numbered _001, _002 and so on, each as .jpg or else as .bmp, and puts two on
// a page. The first number with neither file ends the search, so pictures after a gap in the
// numbers are not reached.
void Tf_report::add_screenshots() {
    const std::string program = mvtools::oreg ? mvtools::oreg->programpath : std::string();
    const std::string base =
        program + Exportdir + "/" + extractFileName(PatDB ? PatDB->aktmessdat() : std::string());
    const report::Object* tc = report.find("p_tc2");
    const report::Page* first = report.page("Page1");
    // The measures are copied out before the loop, because addpage lets the pages vector grow and
    // may move the page that first points to.
    const double width = tc ? tc->width : 179;
    const double pageWidth = first ? first->width - first->marginLeft - first->marginRight : 180;
    const double top0 = tc ? tc->top + tc->height : 40;
    for (int i = 1;; ++i) {
        char nr[16];
        std::snprintf(nr, sizeof nr, "%03d", i);
        std::string file = base + "_" + nr + ".jpg";
        if (!fs::exists(sys::pathFromCp1252(file))) file = base + "_" + nr + ".bmp";
        if (!fs::exists(sys::pathFromCp1252(file))) break;
        // Odd numbers open a page, before the picture is loaded. One that cannot be read just
        // leaves its half empty, and the next even number still goes to the same page.
        if (i % 2 == 1) addpage("Screenshots");
        auto bmp = std::make_shared<ui::TBitmap>();
        if (!bmp->LoadFromFile(file) || bmp->Empty()) continue;
        report::Object pic;
        pic.kind = report::Kind::Picture;
        pic.name = "shot" + std::to_string(i);
        pic.width = width;
        pic.left = (pageWidth - width) / 2;
        // Keeps the picture's proportions: 1280 by 800 pixels at a width of 179 mm gives 111.9 mm.
        pic.height = double(bmp->Height()) / bmp->Width() * width;
        // The lower picture stands one picture height and a tenth below the upper one. Its own
        // height is used for this, so both are taken to have the same proportions.
        pic.top = i % 2 == 1 ? top0 : top0 + pic.height + pic.height / 10;
        pic.picture = bmp;
        report.pages.back().objects.push_back(pic);
    }
}

// Frees only the boxes that show the pages; the records in prepared stay for a later export.
void Tf_report::give_free() {
    for (ui::TPaintBox* b : previewPages_) ui::Free(b);
    previewPages_.clear();
}

void Tf_report::show_preview() {
    give_free();
    const int width = std::max(100, report_preview->ClientWidth() - 60);
    int y = 10;
    for (size_t k = 0; k < prepared.size(); ++k) {
        auto page = prepared[k];
        auto* box = new ui::TPaintBox(this);
        box->SetName("page" + std::to_string(k + 1));
        box->SetParent(report_preview);
        // The box keeps the page's proportions: a page of 1240 by 1754 pixels in a box 620 wide
        // gets a height of 877.
        const int h = int(double(width) * page->Height / std::max(1, page->Width));
        box->SetBounds(20, y, width, h);
        // The page is held by value as a shared pointer, so the record lives as long as its box
        // can still be painted, even when prepared is filled anew.
        box->OnPaint = [box, page](ui::TObject*) {
            box->Canvas().DrawPage({0, 0, box->Width(), box->Height()}, page);
        };
        previewPages_.push_back(box);
        y += h + 10;
    }
}

// Makes the report and stays in the preview until the user goes back. The order matters: the print
// colours have to be set before the pages are filled, because the charts are grabbed from the
// screen, and they are given back only after the preview is closed.
void Tf_report::start_it(bool comments, bool logs, bool screenshots) {
    const std::string program = mvtools::oreg ? mvtools::oreg->programpath : std::string();
    const std::string file = program + kTemplateName;
    try {
        // An existing template is left as it is, so changes made to its layout by hand stay in
        // force.
        if (!fs::exists(sys::pathFromCp1252(file))) report::save(report::builtin(), file);
        if (!report::load(file, report)) {
            uf_def::mymessage(true, false, "Error !!!",
                              std::string("Error loading Report file:\r") + kTemplateName,
                              ui::mtError, ui::mbOK);
            return;
        }
        uf_def::mymessage(false, false, "Moment please", "Create PDF Report", ui::mtInformation, 0);
        if (f_main) SetBounds(Left(), Top(), f_main->Width(), f_main->Height());
        scope_colors(true);
        lastpagenr = 0;
        // Without an engine or a patient database the template is rendered with its own texts
        // only.
        if (engine_ && PatDB) {
            firstside(comments);
            channelsides();
            if (logs) add_logs();
            if (screenshots) add_screenshots();
        }
        std::time_t now = std::time(nullptr);
        // The date is passed as days since 30 December 1899, in which 1 January 1970 is day 25569;
        // 86400 seconds of Unix time therefore give 25570.
        prepared = report::render(report, dateToStr(double(now) / 86400.0 + 25569.0));
        show_preview();
        if (mvtools::omessage) mvtools::omessage->hide();
        uf_def::mymessage_hide();
        if (f_main) f_main->Hide();
        ShowModal();
        scope_colors(false);
        // The chart grabs have switched the frames to other displays, so each one is set to its
        // first chart again: flow for type 2, otherwise selector 0.
        if (engine_)
            for (int k = 0; k < 3; ++k)
                if (Tfr_channelmess* f = frame_of(engine_, k))
                    f->show_scopechannel(engine_->boardchannels[size_t(k)] &&
                                                 engine_->boardchannels[size_t(k)]->vex &&
                                                 engine_->boardchannels[size_t(k)]
                                                         ->vex->rheaderakt.headerprobe.typ == 2
                                             ? 2
                                             : 0);
    } catch (const std::exception&) {
    }
    // Also reached when an exception has ended the run before scope_colors(false); after a normal
    // run the list is empty and there is nothing left to restore.
    if (!g_saved.empty()) restore_scopes();
    uf_def::mymessage_hide();
    give_free();
}

// Writes the page records already prepared for the preview, without building them again. last_pdf
// is emptied first and set only on success, so a name in it stands for a finished export.
void Tf_report::b_pdfClick(ui::TObject*) {
    last_pdf.clear();
    std::string file = Tf_export::get_expname() + ".pdf";
    std::error_code ec;
    sys::makePrivateFolders(sys::pathFromCp1252(file).parent_path());
    if (mvtools::ostr) file = mvtools::ostr->filename_hochzaehlen(file);
    ui::PdfInfo info;
    info.title = "Tarnex Report";
    info.author = ui::Application::Title();
    info.creator = ui::Application::Title() + (oabout ? " " + oabout->FileVersion : std::string());
    // Counts as written only when the writer reports success and the file can also be found on
    // disk.
    const bool written =
        ui::WritePdf(file, prepared, info) && fs::exists(sys::pathFromCp1252(file));
    // The message names the export folder and the file only, not the full path.
    const std::string shown = std::string(Exportdir) + "/" + extractFileName(file);
    if (written) {
        last_pdf = file;
        uf_def::mymessage(true, false, "Information", "OK, data exported to: \r" + shown,
                          ui::mtInformation, ui::mbOK);
    } else
        uf_def::mymessage(true, false, "Error !!!", "Problems while exporting to: \r" + shown,
                          ui::mtError, ui::mbOK);
}
