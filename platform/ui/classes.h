#pragma once
// Object base, property registry, component tree and string lists.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "ui_types.h"

namespace ui {

class TObject;
class TPersistent;
class TComponent;
class ClassInfo;

// ---- property registry ----------------------------------------------------------------------
enum class TTypeKind { Integer, Int64, Float, String, Char, Enumeration, Set, Class };

// Ordinal kinds (Integer, Int64, Char, Enumeration, Set, booleans) carry int64; Float double;
// String text; Class a pointer to the sub-object (or component it refers to).
using PropValue = std::variant<std::monostate, int64_t, double, std::string, TPersistent*>;

struct UI_API PropInfo {
    std::string Name;
    TTypeKind Kind = TTypeKind::Integer;
    std::string TypeName;                // "Integer", "Boolean", "TColor", "TAlign", "TFont", ...
    std::vector<std::string> EnumNames;  // Enumeration: value names; Set: element names
    std::optional<int64_t> Default;      // declared default of an ordinal property
    std::function<PropValue(const TPersistent&)> Get;
    std::function<void(TPersistent&, const PropValue&)> Set;  // empty: read only
    bool IsLink = false;  // Class kind: refers to another component, not owned

    bool Readable() const { return static_cast<bool>(Get); }
    bool Writable() const { return static_cast<bool>(Set); }
    // Ordinal value as its enumeration name ("alClient", "True") or decimal text.
    std::string OrdinalToText(int64_t v) const;
};

class UI_API ClassInfo {
  public:
    ClassInfo(std::string name, const ClassInfo* parent, std::vector<PropInfo> props = {});
    const std::string& Name() const { return name_; }
    const ClassInfo* Parent() const { return parent_; }
    const std::vector<PropInfo>& OwnProperties() const { return props_; }
    // Base class properties first, then the own ones; a redeclared name replaces the base's.
    std::vector<const PropInfo*> Properties() const;
    const PropInfo* FindProperty(std::string_view name) const;  // case-insensitive
    bool InheritsFrom(std::string_view className) const;        // case-insensitive, self included
    static const ClassInfo* FindClass(std::string_view name);   // every defined class

  private:
    std::string name_;
    const ClassInfo* parent_;
    std::vector<PropInfo> props_;
};

// Declares the class information of a class (inside the class body).
#define UI_CLASS(T)                                 \
  public:                                           \
    static const ::ui::ClassInfo& StaticClass();    \
    const ::ui::ClassInfo& Class() const override { \
        return StaticClass();                       \
    }

// Defines it in a source file: UI_DEFINE_CLASS(TMyForm, ui::TForm, { ...props... })
#define UI_DEFINE_CLASS(T, Base, ...)                                               \
    const ::ui::ClassInfo& T::StaticClass() {                                       \
        static const ::ui::ClassInfo info(#T, &Base::StaticClass(),                 \
                                          std::vector<::ui::PropInfo> __VA_ARGS__); \
        return info;                                                                \
    }                                                                               \
    namespace {                                                                     \
    const bool UI_CONCAT(uiClassRegistered_, __LINE__) = (T::StaticClass(), true);  \
    }
#define UI_CONCAT_(a, b) a##b
#define UI_CONCAT(a, b) UI_CONCAT_(a, b)

// Property builders for UI_DEFINE_CLASS tables.
namespace prop {
// The more derived of the getter's and the setter's class.
template <class G, class C>
using Derived = std::conditional_t<std::is_base_of_v<G, C>, C, G>;

template <class G, class C, class R, class A>
PropInfo Int(const char* name, R (G::*get)() const, void (C::*set)(A),
             std::optional<int64_t> def = {}, const char* type = "Integer") {
    PropInfo p{name, TTypeKind::Integer, type, {}, def, {}, {}};
    p.Get = [get](const TPersistent& o) {
        return PropValue(static_cast<int64_t>((static_cast<const Derived<G, C>&>(o).*get)()));
    };
    if (set)
        p.Set = [set](TPersistent& o, const PropValue& v) {
            if (auto* i = std::get_if<int64_t>(&v))
                (static_cast<Derived<G, C>&>(o).*set)(static_cast<std::decay_t<A>>(*i));
        };
    return p;
}
template <class G, class C, class R, class A>
PropInfo Bool(const char* name, R (G::*get)() const, void (C::*set)(A),
              std::optional<bool> def = {}) {
    PropInfo p{name, TTypeKind::Enumeration, "Boolean", {"False", "True"}, {}, {}, {}};
    if (def) p.Default = *def ? 1 : 0;
    p.Get = [get](const TPersistent& o) {
        return PropValue(
            static_cast<int64_t>((static_cast<const Derived<G, C>&>(o).*get)() ? 1 : 0));
    };
    if (set)
        p.Set = [set](TPersistent& o, const PropValue& v) {
            if (auto* i = std::get_if<int64_t>(&v)) (static_cast<Derived<G, C>&>(o).*set)(*i != 0);
        };
    return p;
}
template <class G, class C, class R, class A>
PropInfo Enum(const char* name, const char* type, std::vector<std::string> names,
              R (G::*get)() const, void (C::*set)(A), std::optional<int64_t> def = {}) {
    PropInfo p = Int(name, get, set, def, type);
    p.Kind = TTypeKind::Enumeration;
    p.EnumNames = std::move(names);
    return p;
}
template <class G, class C, class R, class A>
PropInfo Set(const char* name, const char* type, std::vector<std::string> names,
             R (G::*get)() const, void (C::*set)(A), std::optional<int64_t> def = {}) {
    PropInfo p = Int(name, get, set, def, type);
    p.Kind = TTypeKind::Set;
    p.EnumNames = std::move(names);
    return p;
}
template <class G, class C, class R, class A>
PropInfo Float(const char* name, R (G::*get)() const, void (C::*set)(A),
               const char* type = "Double") {
    PropInfo p{name, TTypeKind::Float, type, {}, {}, {}, {}};
    p.Get = [get](const TPersistent& o) {
        return PropValue(static_cast<double>((static_cast<const Derived<G, C>&>(o).*get)()));
    };
    if (set)
        p.Set = [set](TPersistent& o, const PropValue& v) {
            if (auto* d = std::get_if<double>(&v))
                (static_cast<Derived<G, C>&>(o).*set)(*d);
            else if (auto* i = std::get_if<int64_t>(&v))
                (static_cast<Derived<G, C>&>(o).*set)(static_cast<double>(*i));
        };
    return p;
}
template <class G, class C, class R, class A>
PropInfo Str(const char* name, R (G::*get)() const, void (C::*set)(A),
             const char* type = "String") {
    PropInfo p{name, TTypeKind::String, type, {}, {}, {}, {}};
    p.Get = [get](const TPersistent& o) {
        return PropValue(std::string((static_cast<const Derived<G, C>&>(o).*get)()));
    };
    if (set)
        p.Set = [set](TPersistent& o, const PropValue& v) {
            if (auto* s = std::get_if<std::string>(&v)) (static_cast<Derived<G, C>&>(o).*set)(*s);
        };
    return p;
}
// A sub-object owned by the object (TFont, TStringList): read only, its own properties are stored.
template <class C, class S>
PropInfo Object(const char* name, const char* type, S& (C::*get)()) {
    PropInfo p{name, TTypeKind::Class, type, {}, {}, {}, {}};
    p.Get = [get](const TPersistent& o) {
        return PropValue(
            static_cast<TPersistent*>(&(const_cast<C&>(static_cast<const C&>(o)).*get)()));
    };
    return p;
}
// A reference to another component (PopupMenu, FocusControl).
template <class G, class C, class R, class A>
PropInfo Link(const char* name, const char* type, R* (G::*get)() const, void (C::*set)(A*)) {
    PropInfo p{name, TTypeKind::Class, type, {}, {}, {}, {}};
    p.IsLink = true;
    p.Get = [get](const TPersistent& o) {
        return PropValue(static_cast<TPersistent*>((static_cast<const Derived<G, C>&>(o).*get)()));
    };
    if (set)
        p.Set = [set](TPersistent& o, const PropValue& v) {
            if (auto* q = std::get_if<TPersistent*>(&v))
                (static_cast<Derived<G, C>&>(o).*set)(dynamic_cast<A*>(*q));
        };
    return p;
}
}  // namespace prop

// ---- objects --------------------------------------------------------------------------------
class UI_API TObject {
  public:
    virtual ~TObject();
    static const ClassInfo& StaticClass();
    virtual const ClassInfo& Class() const { return StaticClass(); }
    const std::string& ClassName() const { return Class().Name(); }
    bool InheritsFrom(std::string_view className) const { return Class().InheritsFrom(className); }
};

class UI_API TPersistent : public TObject {
    UI_CLASS(TPersistent)
  public:
    // Copies the content of another object of a compatible class; false when it cannot.
    virtual bool Assign(const TPersistent& source);

    PropValue GetProp(std::string_view name) const;  // monostate when there is no such property
    bool SetProp(std::string_view name, const PropValue& value);
};

class EComponentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Components form the ownership tree: an owner frees the components it owns (in reverse
// creation order) when it is destroyed. A component that is a member of another object removes
// itself from its owner when destroyed, so member components must be owned by the object whose
// members they are (or by nothing).
class UI_API TComponent : public TPersistent {
    UI_CLASS(TComponent)
  public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    // Throws EComponentError when a sibling (same owner) already has the name.
    virtual void SetName(const std::string& name);
    TComponent* Owner() const { return owner_; }
    intptr_t Tag() const { return tag_; }
    void SetTag(intptr_t tag) { tag_ = tag; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int i) const { return components_.at(static_cast<size_t>(i)); }
    const std::vector<TComponent*>& ComponentList() const { return components_; }  // creation order
    // Owned component by name, case-insensitive; null when none.
    TComponent* FindComponent(std::string_view name) const;
    template <class T>
    T* Find(std::string_view name) const {
        return dynamic_cast<T*>(FindComponent(name));
    }

    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);

    bool Destroying() const { return destroying_; }
    // Called by ui::Free before the object is deleted, while it is still whole.
    virtual void BeforeDestruction() {}

    std::function<void(TComponent*)> OnDestroyNotify;  // observers of the component's end

  protected:
    // Model-side property change: tells an installed view.
    void Changed(std::string_view property);

  private:
    std::string name_;
    TComponent* owner_ = nullptr;
    intptr_t tag_ = 0;
    std::vector<TComponent*> components_;
    bool destroying_ = false;
};

// Deletes a component after BeforeDestruction, as the VCL's Free does.
UI_API void Free(TComponent* c);
template <class T>
void FreeAndNil(T*& p) {
    T* q = p;
    p = nullptr;
    Free(q);
}

// ---- string lists ---------------------------------------------------------------------------
enum TDuplicates { dupIgnore, dupAccept, dupError };

class EStringListError : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

class UI_API TStringList : public TPersistent {
    UI_CLASS(TStringList)
  public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> items);
    TStringList(const TStringList& o);
    TStringList& operator=(const TStringList& o);
    ~TStringList() override;

    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& Strings(int i) const;
    const std::string& operator[](int i) const { return Strings(i); }
    void SetStrings(int i, const std::string& s);
    TObject* Objects(int i) const;
    void SetObjects(int i, TObject* o);
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool v) { ownsObjects_ = v; }

    int Add(const std::string& s);
    int AddObject(const std::string& s, TObject* o);
    void Append(const std::string& s) { Add(s); }
    void AddStrings(const TStringList& other);
    void Insert(int i, const std::string& s);
    void InsertObject(int i, const std::string& s, TObject* o);
    void Delete(int i);
    void Clear();
    void Exchange(int i, int j);
    void Move(int from, int to);
    int IndexOf(const std::string& s) const;
    int IndexOfName(const std::string& name) const;
    int IndexOfObject(const TObject* o) const;
    bool Find(const std::string& s, int& index) const;  // binary search in a sorted list
    void Sort();
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);
    const std::string& First() const { return Strings(0); }
    const std::string& Last() const { return Strings(Count() - 1); }

    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool v);

    // Lines joined by CR LF, each line ended (VCL); setting splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(const std::string& text);
    std::string CommaText() const;
    void SetCommaText(const std::string& text);
    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char c) { delimiter_ = c; }
    char QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char c) { quoteChar_ = c; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool v) { strictDelimiter_ = v; }
    std::string DelimitedText() const;
    void SetDelimitedText(const std::string& text);
    char NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char c) { nameValueSeparator_ = c; }
    std::string Names(int i) const;
    std::string Values(const std::string& name) const;
    // An empty value removes the entry (VCL).
    void SetValues(const std::string& name, const std::string& value);
    std::string ValueFromIndex(int i) const;

    bool LoadFromFile(const std::string& fileName);      // 8-bit bytes as they are
    bool SaveToFile(const std::string& fileName) const;  // CR LF line ends

    void BeginUpdate();
    void EndUpdate();
    bool Assign(const TPersistent& source) override;
    std::vector<std::string> ToVector() const;
    bool operator==(const TStringList& o) const;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;
    // For the control that owns the list: called after every change (besides OnChange).
    std::function<void()> ChangeHook;

  private:
    struct Item {
        std::string s;
        TObject* o = nullptr;
    };
    int Compare(const std::string& a, const std::string& b) const;
    void Changing();
    void Changed();
    void CheckIndex(int i, bool allowEnd = false) const;
    void FreeObject(TObject* o);
    int InsertSorted(const std::string& s, TObject* o);

    std::vector<Item> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
    bool caseSensitive_ = false;
    bool ownsObjects_ = false;
    char delimiter_ = ',';
    char quoteChar_ = '"';
    bool strictDelimiter_ = false;
    char nameValueSeparator_ = '=';
    int updateCount_ = 0;
    bool changedInUpdate_ = false;
};
using TStrings = TStringList;

}  // namespace ui
