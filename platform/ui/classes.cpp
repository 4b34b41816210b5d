#include "classes.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "forms.h"
#include "sys.h"
#include "sysutils.h"

namespace ui {

// ---- registry -------------------------------------------------------------------------------
namespace {
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, const ClassInfo*>& registry() {
    static std::map<std::string, const ClassInfo*> r;
    return r;
}
}  // namespace

std::string PropInfo::OrdinalToText(int64_t v) const {
    if (Kind == TTypeKind::Enumeration && v >= 0 && v < static_cast<int64_t>(EnumNames.size()))
        return EnumNames[static_cast<size_t>(v)];
    return IntToStr(v);
}

ClassInfo::ClassInfo(std::string name, const ClassInfo* parent, std::vector<PropInfo> props)
    : name_(std::move(name)), parent_(parent), props_(std::move(props)) {
    std::lock_guard lk(registryMutex());
    registry()[UpperCase(name_)] = this;
}

std::vector<const PropInfo*> ClassInfo::Properties() const {
    std::vector<const PropInfo*> out =
        parent_ ? parent_->Properties() : std::vector<const PropInfo*>{};
    for (const auto& p : props_) {
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const PropInfo* q) { return SameText(q->Name, p.Name); });
        if (it != out.end())
            *it = &p;
        else
            out.push_back(&p);
    }
    return out;
}

const PropInfo* ClassInfo::FindProperty(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->parent_)
        for (const auto& p : c->props_)
            if (SameText(p.Name, name)) return &p;
    return nullptr;
}

bool ClassInfo::InheritsFrom(std::string_view className) const {
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (SameText(c->name_, className)) return true;
    return false;
}

const ClassInfo* ClassInfo::FindClass(std::string_view name) {
    std::lock_guard lk(registryMutex());
    auto it = registry().find(UpperCase(name));
    return it == registry().end() ? nullptr : it->second;
}

// ---- objects --------------------------------------------------------------------------------
TObject::~TObject() = default;
const ClassInfo& TObject::StaticClass() {
    static const ClassInfo info("TObject", nullptr);
    return info;
}
UI_DEFINE_CLASS(TPersistent, TObject, {})

bool TPersistent::Assign(const TPersistent&) {
    return false;
}

PropValue TPersistent::GetProp(std::string_view name) const {
    const PropInfo* p = Class().FindProperty(name);
    if (!p || !p->Readable()) return {};
    return p->Get(*this);
}

bool TPersistent::SetProp(std::string_view name, const PropValue& value) {
    const PropInfo* p = Class().FindProperty(name);
    if (!p || !p->Writable()) return false;
    p->Set(*this, value);
    return true;
}

// ---- components -----------------------------------------------------------------------------
UI_DEFINE_CLASS(TComponent, TPersistent,
                {prop::Str("Name", &TComponent::Name, &TComponent::SetName, "TComponentName"),
                 prop::Int("Tag", &TComponent::Tag, &TComponent::SetTag, 0, "NativeInt")})

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    destroying_ = true;
    if (OnDestroyNotify) OnDestroyNotify(this);
    // Owned components that are still here were made with new: free them, newest first.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        c->owner_ = nullptr;
        delete c;
    }
    if (owner_) owner_->RemoveComponent(this);
    if (View* v = Application::GetView()) v->Destroyed(this);
}

void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    if (owner_ && !name.empty()) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            throw EComponentError("A component named " + name + " already exists");
    }
    name_ = name;
    Changed("Name");
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
    if (!c || c->owner_ == this) return;
    if (c->owner_) c->owner_->RemoveComponent(c);
    if (!c->name_.empty() && FindComponent(c->name_))
        throw EComponentError("A component named " + c->name_ + " already exists");
    components_.push_back(c);
    c->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) {
        components_.erase(it);
        c->owner_ = nullptr;
    }
}

void TComponent::Changed(std::string_view property) {
    if (destroying_) return;
    if (View* v = Application::GetView()) v->Changed(this, property);
}

void Free(TComponent* c) {
    if (!c) return;
    c->BeforeDestruction();
    delete c;
}

// ---- string lists ---------------------------------------------------------------------------
UI_DEFINE_CLASS(TStringList, TPersistent,
                {prop::Str("Text", &TStringList::Text, &TStringList::SetText),
                 prop::Bool("Sorted", &TStringList::Sorted, &TStringList::SetSorted, false),
                 prop::Bool("CaseSensitive", &TStringList::CaseSensitive,
                            &TStringList::SetCaseSensitive, false)})

TStringList::TStringList(std::initializer_list<std::string> items) {
    for (const auto& s : items) items_.push_back({s, nullptr});
}
TStringList::TStringList(const TStringList& o) : TPersistent() {
    items_ = o.items_;
    sorted_ = o.sorted_;
    duplicates_ = o.duplicates_;
    caseSensitive_ = o.caseSensitive_;
    delimiter_ = o.delimiter_;
    quoteChar_ = o.quoteChar_;
    strictDelimiter_ = o.strictDelimiter_;
    nameValueSeparator_ = o.nameValueSeparator_;
}
TStringList& TStringList::operator=(const TStringList& o) {
    if (this != &o) Assign(o);
    return *this;
}
TStringList::~TStringList() {
    if (ownsObjects_)
        for (auto& it : items_) delete it.o;
}

int TStringList::Compare(const std::string& a, const std::string& b) const {
    if (caseSensitive_) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return CompareText(a, b);
}

void TStringList::Changing() {
    if (updateCount_ == 0 && OnChanging) OnChanging(this);
}
void TStringList::Changed() {
    if (updateCount_ > 0) {
        changedInUpdate_ = true;
        return;
    }
    if (ChangeHook) ChangeHook();
    if (OnChange) OnChange(this);
}
void TStringList::BeginUpdate() {
    if (updateCount_++ == 0) changedInUpdate_ = false;
}
void TStringList::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0 && changedInUpdate_) {
        changedInUpdate_ = false;
        Changed();
    }
}

void TStringList::CheckIndex(int i, bool allowEnd) const {
    if (i < 0 || i > Count() || (!allowEnd && i == Count()))
        throw EStringListError("List index out of bounds (" + std::to_string(i) + ")");
}
void TStringList::FreeObject(TObject* o) {
    if (ownsObjects_) delete o;
}

const std::string& TStringList::Strings(int i) const {
    CheckIndex(i);
    return items_[static_cast<size_t>(i)].s;
}
void TStringList::SetStrings(int i, const std::string& s) {
    CheckIndex(i);
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    Changing();
    items_[static_cast<size_t>(i)].s = s;
    Changed();
}
TObject* TStringList::Objects(int i) const {
    CheckIndex(i);
    return items_[static_cast<size_t>(i)].o;
}
void TStringList::SetObjects(int i, TObject* o) {
    CheckIndex(i);
    Changing();
    auto& it = items_[static_cast<size_t>(i)];
    if (it.o != o) FreeObject(it.o);
    it.o = o;
    Changed();
}

int TStringList::InsertSorted(const std::string& s, TObject* o) {
    int idx = 0;
    if (Find(s, idx)) {
        if (duplicates_ == dupIgnore) return idx;
        if (duplicates_ == dupError)
            throw EStringListError("String list does not allow duplicates");
    }
    Changing();
    items_.insert(items_.begin() + idx, Item{s, o});
    Changed();
    return idx;
}

int TStringList::Add(const std::string& s) {
    return AddObject(s, nullptr);
}
int TStringList::AddObject(const std::string& s, TObject* o) {
    if (sorted_) return InsertSorted(s, o);
    Changing();
    items_.push_back({s, o});
    Changed();
    return Count() - 1;
}
void TStringList::AddStrings(const TStringList& other) {
    BeginUpdate();
    for (const auto& it : std::vector<Item>(other.items_)) AddObject(it.s, it.o);
    EndUpdate();
}
void TStringList::Insert(int i, const std::string& s) {
    InsertObject(i, s, nullptr);
}
void TStringList::InsertObject(int i, const std::string& s, TObject* o) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(i, true);
    Changing();
    items_.insert(items_.begin() + i, Item{s, o});
    Changed();
}
void TStringList::Delete(int i) {
    CheckIndex(i);
    Changing();
    TObject* o = items_[static_cast<size_t>(i)].o;
    items_.erase(items_.begin() + i);
    FreeObject(o);
    Changed();
}
void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    auto old = std::move(items_);
    items_.clear();
    for (auto& it : old) FreeObject(it.o);
    Changed();
}
void TStringList::Exchange(int i, int j) {
    CheckIndex(i);
    CheckIndex(j);
    Changing();
    std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
    Changed();
}
void TStringList::Move(int from, int to) {
    if (from == to) return;
    CheckIndex(from);
    CheckIndex(to);
    Changing();
    Item it = items_[static_cast<size_t>(from)];
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, it);
    Changed();
}
int TStringList::IndexOf(const std::string& s) const {
    if (sorted_) {
        int idx;
        return Find(s, idx) ? idx : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (Compare(items_[static_cast<size_t>(i)].s, s) == 0) return i;
    return -1;
}
int TStringList::IndexOfName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[static_cast<size_t>(i)].s;
        auto p = s.find(nameValueSeparator_);
        if (p != std::string::npos && Compare(s.substr(0, p), name) == 0) return i;
    }
    return -1;
}
int TStringList::IndexOfObject(const TObject* o) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)].o == o) return i;
    return -1;
}
bool TStringList::Find(const std::string& s, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = Compare(items_[static_cast<size_t>(mid)].s, s);
        if (c < 0)
            lo = mid + 1;
        else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (duplicates_ != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}
void TStringList::Sort() {
    Changing();
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return Compare(a.s, b.s) < 0; });
    Changed();
}
void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
    // Sort index permutation with the caller's comparison of positions.
    std::vector<int> idx(static_cast<size_t>(Count()));
    for (int i = 0; i < Count(); ++i) idx[static_cast<size_t>(i)] = i;
    std::stable_sort(idx.begin(), idx.end(),
                     [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> out;
    out.reserve(items_.size());
    for (int i : idx) out.push_back(items_[static_cast<size_t>(i)]);
    Changing();
    items_ = std::move(out);
    Changed();
}
void TStringList::SetSorted(bool v) {
    if (v == sorted_) return;
    sorted_ = v;
    if (v) Sort();
}
void TStringList::SetCaseSensitive(bool v) {
    if (v == caseSensitive_) return;
    caseSensitive_ = v;
    if (sorted_) Sort();
}

std::string TStringList::Text() const {
    std::string out;
    for (const auto& it : items_) {
        out += it.s;
        out += "\r\n";
    }
    return out;
}
void TStringList::SetText(const std::string& text) {
    BeginUpdate();
    Clear();
    size_t i = 0, n = text.size();
    while (i < n) {
        size_t j = i;
        while (j < n && text[j] != '\r' && text[j] != '\n') ++j;
        Add(text.substr(i, j - i));
        if (j < n && text[j] == '\r') ++j;
        if (j < n && text[j] == '\n') ++j;
        i = j;
    }
    EndUpdate();
}

std::string TStringList::DelimitedText() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[static_cast<size_t>(i)].s;
        bool quote = s.empty() && Count() == 1;
        for (char c : s)
            if (c == quoteChar_ || c == delimiter_ ||
                (!strictDelimiter_ && static_cast<unsigned char>(c) <= ' '))
                quote = true;
        if (i) out += delimiter_;
        if (quote) {
            out += quoteChar_;
            for (char c : s) {
                if (c == quoteChar_) out += quoteChar_;
                out += c;
            }
            out += quoteChar_;
        } else
            out += s;
    }
    return out;
}
void TStringList::SetDelimitedText(const std::string& text) {
    BeginUpdate();
    Clear();
    size_t i = 0, n = text.size();
    auto isSpace = [&](char c) {
        return !strictDelimiter_ && static_cast<unsigned char>(c) <= ' ';
    };
    while (i < n && isSpace(text[i])) ++i;
    while (i < n) {
        std::string item;
        if (text[i] == quoteChar_) {
            ++i;
            while (i < n) {
                if (text[i] == quoteChar_) {
                    if (i + 1 < n && text[i + 1] == quoteChar_) {
                        item += quoteChar_;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        }
        while (i < n && text[i] != delimiter_ && !isSpace(text[i])) item += text[i++];
        Add(item);
        while (i < n && isSpace(text[i])) ++i;
        if (i < n && text[i] == delimiter_) {
            ++i;
            while (i < n && isSpace(text[i])) ++i;
            if (i == n) Add("");
        }
    }
    EndUpdate();
}
std::string TStringList::CommaText() const {
    TStringList t(*this);
    t.delimiter_ = ',';
    t.quoteChar_ = '"';
    t.strictDelimiter_ = false;
    return t.DelimitedText();
}
void TStringList::SetCommaText(const std::string& text) {
    char d = delimiter_, q = quoteChar_;
    bool sd = strictDelimiter_;
    delimiter_ = ',';
    quoteChar_ = '"';
    strictDelimiter_ = false;
    SetDelimitedText(text);
    delimiter_ = d;
    quoteChar_ = q;
    strictDelimiter_ = sd;
}

std::string TStringList::Names(int i) const {
    const std::string& s = Strings(i);
    auto p = s.find(nameValueSeparator_);
    return p == std::string::npos ? std::string() : s.substr(0, p);
}
std::string TStringList::Values(const std::string& name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}
std::string TStringList::ValueFromIndex(int i) const {
    const std::string& s = Strings(i);
    auto p = s.find(nameValueSeparator_);
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}
void TStringList::SetValues(const std::string& name, const std::string& value) {
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    std::string line = name + nameValueSeparator_ + value;
    if (i < 0)
        Add(line);
    else if (sorted_) {
        Delete(i);
        Add(line);
    } else
        SetStrings(i, line);
}

bool TStringList::LoadFromFile(const std::string& fileName) {
    std::ifstream f(fileName, std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    SetText(ss.str());
    return true;
}
bool TStringList::SaveToFile(const std::string& fileName) const {
    return sys::writeFile(fileName, Text());
}

bool TStringList::Assign(const TPersistent& source) {
    auto* o = dynamic_cast<const TStringList*>(&source);
    if (!o) return false;
    if (o == this) return true;
    BeginUpdate();
    Clear();
    for (const auto& it : std::vector<Item>(o->items_)) {
        if (sorted_) {
            InsertSorted(it.s, it.o);
            continue;
        }
        Changing();
        items_.push_back(it);
        Changed();
    }
    EndUpdate();
    return true;
}
std::vector<std::string> TStringList::ToVector() const {
    std::vector<std::string> v;
    for (const auto& it : items_) v.push_back(it.s);
    return v;
}
bool TStringList::operator==(const TStringList& o) const {
    return ToVector() == o.ToVector();
}

}  // namespace ui
