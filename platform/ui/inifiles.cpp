/*
 * Parses ini text into ordered sections and entries, answers lookups from them and formats them
 * back into text. The base class does each lookup and edit on the data Load() returns and calls
 * Store() after a change, so the derived classes differ only in where that data comes from and
 * when it reaches the disk. TIniFile parses again when the file's time or size differs and
 * rewrites the whole file on each edit; TMemIniFile keeps its data in memory until UpdateFile.
 * Numbers and booleans go through ReadString and WriteString and so follow the same path.
 */
#include "inifiles.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "sys.h"
#include "sysutils.h"

namespace ui {

// Ordered sections of ordered entries; comment lines are kept in place.
class IniData {
  public:
    // A raw entry holds its whole line in key and has an empty value, so code that looks up or
    // lists keys has to skip it.
    struct Entry {
        std::string key, value;
        bool raw = false;  // a comment or other line kept as it is
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections;

    // The result points into the vector and is good only until a section is added or erased.
    Section* Find(const std::string& name) {
        for (auto& s : sections)
            if (SameText(s.name, name)) return &s;
        return nullptr;
    }
    // An unknown name becomes a new empty section at the end. Adding it may move the vector, which
    // ends pointers and references taken earlier.
    Section& Get(const std::string& name) {
        if (Section* s = Find(name)) return *s;
        sections.push_back({name, {}});
        return sections.back();
    }
    // Raw lines are passed over, so a kept comment can never be taken for a key.
    static Entry* FindKey(Section& s, const std::string& key) {
        for (auto& e : s.entries)
            if (!e.raw && SameText(e.key, key)) return &e;
        return nullptr;
    }
    // Replaces the present content. A section that occurs twice in the text becomes one, since Get
    // returns the existing section for the second header.
    void Parse(const std::string& text, bool keepComments, bool stripQuotes) {
        sections.clear();
        TStringList lines;
        lines.SetText(text);
        Section* cur = nullptr;
        for (int i = 0; i < lines.Count(); ++i) {
            std::string t = Trim(lines[i]);
            if (t.empty()) continue;
            // A one-character line cannot both open with "[" and close with "]", so size() - 2
            // cannot wrap around; "[]" gives a section with an empty name.
            if (t.front() == '[' && t.back() == ']') {
                cur = &Get(Trim(t.substr(1, t.size() - 2)));
                continue;
            }
            // Lines ahead of the first header have no section to go to and are dropped, comments
            // included.
            if (!cur) continue;
            // Only the first "=" splits the line: "a = b=c" gives the key "a" and the value "b=c".
            auto eq = t.find('=');
            // The leading character counts before the "=", so ";x=1" stays a comment and does not
            // become a key ";x".
            if (t.front() == ';' || t.front() == '#' || eq == std::string::npos) {
                if (keepComments) cur->entries.push_back({t, "", true});
                continue;
            }
            std::string k = Trim(t.substr(0, eq)), v = Trim(t.substr(eq + 1));
            // Two characters are needed, or a lone quote would count as its own partner. Only a
            // matching pair is taken off, and only one.
            if (stripQuotes && v.size() >= 2 && (v.front() == '"' || v.front() == '\'') &&
                v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            // A repeated key keeps its first place and takes the later value: "x=1" followed by
            // "X=2" leaves one entry, "x" with "2".
            if (Entry* e = FindKey(*cur, k))
                e->value = v;  // first wins in reads; keep one
            else
                cur->entries.push_back({k, v, false});
        }
    }
    // Sections are parted by one blank line, with none before the first: A with x=1 and an empty B
    // give "[A]", "x=1", "", "[B]", each ended by CR LF.
    std::string Format() const {
        std::string out;
        bool first = true;
        for (const auto& s : sections) {
            if (!first) out += "\r\n";
            first = false;
            out += "[" + s.name + "]\r\n";
            for (const auto& e : s.entries)
                out += e.raw ? e.key + "\r\n" : e.key + "=" + e.value + "\r\n";
        }
        return out;
    }
};

namespace {
// Only a plain file is read, as it is written: a FIFO or a device at the name would hold the
// reader, a link would read settings from elsewhere.
bool readFile(const std::string& name, std::string& out) {
    const int fd = sys::openRegular(name);
    if (fd < 0) return false;
    out.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal that interrupts the read is no end of file; the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return true;
}
bool writeFile(const std::string& name, const std::string& text) {
    return sys::writeFile(name, text);
}
}  // namespace

TCustomIniFile::TCustomIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
// Defined here and not in the header, as are the constructors and destructors below, where IniData
// is a complete type that unique_ptr can delete.
TCustomIniFile::~TCustomIniFile() = default;

std::string TCustomIniFile::ReadString(const std::string& section, const std::string& ident,
                                       const std::string& def) {
    IniData& d = Load();
    IniData::Section* s = d.Find(section);
    if (!s) return def;
    IniData::Entry* e = IniData::FindKey(*s, ident);
    return e ? e->value : def;
}
void TCustomIniFile::WriteString(const std::string& section, const std::string& ident,
                                 const std::string& value) {
    // Load comes first so that the edit is made on current data; Store then passes on the same
    // object.
    IniData& d = Load();
    IniData::Section& s = d.Get(section);
    if (IniData::Entry* e = IniData::FindKey(s, ident))
        e->value = value;
    else
        s.entries.push_back({ident, value, false});
    Store();
}
int TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) {
    auto v = TryStrToInt(ReadString(section, ident, ""));
    return v ? static_cast<int>(*v) : def;
}
void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}
bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) {
    // The default travels as 1 or 0, so it comes back unchanged when no integer can be read. Any
    // other non-zero value, such as -1, is true.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}
void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}
double TCustomIniFile::ReadFloat(const std::string& section, const std::string& ident, double def) {
    return StrToFloatDef(ReadString(section, ident, ""), def);
}
void TCustomIniFile::WriteFloat(const std::string& section, const std::string& ident,
                                double value) {
    WriteString(section, ident, FloatToStr(value));
}
bool TCustomIniFile::SectionExists(const std::string& section) {
    return Load().Find(section) != nullptr;
}
bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident) {
    IniData::Section* s = Load().Find(section);
    return s && IniData::FindKey(*s, ident);
}
void TCustomIniFile::ReadSection(const std::string& section, TStringList& keys) {
    keys.BeginUpdate();
    keys.Clear();
    if (IniData::Section* s = Load().Find(section))
        for (const auto& e : s->entries)
            if (!e.raw) keys.Add(e.key);
    keys.EndUpdate();
}
void TCustomIniFile::ReadSections(TStringList& sections) {
    sections.BeginUpdate();
    sections.Clear();
    for (const auto& s : Load().sections) sections.Add(s.name);
    sections.EndUpdate();
}
void TCustomIniFile::ReadSectionValues(const std::string& section, TStringList& values) {
    values.BeginUpdate();
    values.Clear();
    if (IniData::Section* s = Load().Find(section))
        for (const auto& e : s->entries)
            if (!e.raw) values.Add(e.key + "=" + e.value);
    values.EndUpdate();
}
void TCustomIniFile::EraseSection(const std::string& section) {
    IniData& d = Load();
    // The loop ends at the first match because erase invalidates the iterator. With no match Store
    // is not called, so nothing is written.
    for (auto it = d.sections.begin(); it != d.sections.end(); ++it)
        if (SameText(it->name, section)) {
            d.sections.erase(it);
            Store();
            return;
        }
}
void TCustomIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    IniData::Section* s = Load().Find(section);
    if (!s) return;
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it)
        if (!it->raw && SameText(it->key, ident)) {
            s->entries.erase(it);
            Store();
            return;
        }
}

// ---- TIniFile: every read sees the file as it is now, every write goes to it at once --------
TIniFile::TIniFile(const std::string& fileName)
    : TCustomIniFile(fileName), data_(std::make_unique<IniData>()) {}
TIniFile::~TIniFile() = default;
// Returns the parsed file, parsing again only when its time or size differs from the last look.
IniData& TIniFile::Load() {
    std::error_code ec;
    auto st = std::filesystem::last_write_time(fileName_, ec);
    // The largest value stands for "size unknown". It is also the initial size_, so the first call
    // on an existing file always parses.
    auto sz = ec ? static_cast<uintmax_t>(-1) : std::filesystem::file_size(fileName_, ec);
    // A file that cannot be examined counts as empty. Resetting size_ forces a fresh parse once it
    // is there again, even with its old time and size.
    if (ec) {
        data_->sections.clear();
        size_ = static_cast<uintmax_t>(-1);
        return *data_;
    }
    // Compared for difference, not for newer, so an older copy put in its place is noticed too.
    if (st != stamp_ || sz != size_) {
        std::string text;
        if (readFile(fileName_, text)) data_->Parse(text, true, true);
        stamp_ = st;
        size_ = sz;
    }
    return *data_;
}
void TIniFile::Store() {
    if (!writeFile(fileName_, data_->Format()))
        throw EIniFileError("Cannot write file \"" + fileName_ + "\"");
    // Remembers the time and size of the file just written, so the next Load does not parse this
    // object's own output again. If they cannot be had, the unknown size makes it parse.
    std::error_code ec;
    stamp_ = std::filesystem::last_write_time(fileName_, ec);
    size_ = ec ? static_cast<uintmax_t>(-1) : std::filesystem::file_size(fileName_, ec);
}

// ---- TMemIniFile ----------------------------------------------------------------------------
TMemIniFile::TMemIniFile(const std::string& fileName)
    : TCustomIniFile(fileName), data_(std::make_unique<IniData>()) {
    std::string text;
    // Comments are dropped and quotes stay part of the values here, unlike in TIniFile. Without a
    // name or a readable file the content starts empty.
    if (!fileName.empty() && readFile(fileName, text)) data_->Parse(text, false, false);
}
TMemIniFile::~TMemIniFile() = default;
bool TMemIniFile::UpdateFile() {
    if (!writeFile(fileName_, data_->Format()))
        throw EIniFileError("Cannot create file \"" + fileName_ + "\"");
    return true;
}
void TMemIniFile::Clear() {
    data_->sections.clear();
}
void TMemIniFile::GetStrings(TStringList& list) {
    list.SetText(data_->Format());
}
void TMemIniFile::SetStrings(const TStringList& list) {
    data_->Parse(list.Text(), false, false);
}
// Without reload the present content stays and the next UpdateFile writes it under the new name.
// With reload it is cleared first, so an unreadable file leaves it empty.
void TMemIniFile::Rename(const std::string& fileName, bool reload) {
    fileName_ = fileName;
    if (reload) {
        std::string text;
        data_->sections.clear();
        if (readFile(fileName, text)) data_->Parse(text, false, false);
    }
}

}  // namespace ui
