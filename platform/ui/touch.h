#pragma once
// Touch controls built from the model's own controls (so every view shows them): a spinner
// wheel with cyclic columns and a numeric keypad that types into an edit.

#include <vector>

#include "stdctrls.h"

namespace ui {

// Columns of whole numbers side by side; each column shows its value between an up and a
// down button and wraps from its maximum to its minimum and back.
class UI_API TSpinner : public TPanel {
    UI_CLASS(TSpinner)
  public:
    explicit TSpinner(TComponent* owner);

    // Adds a column; returns its index.
    int AddColumn(int minimum, int maximum, int step = 1);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    int Value(int column) const;
    // Sets a value inside the column's range (others are wrapped into it); no OnChange.
    void SetValue(int column, int value);
    // One step up (+1) or down (-1), cyclic; raises OnChange.
    void Step(int column, int direction);

    // A touch on the wheel (press and release of its buttons).
    TNotifyEvent OnPress, OnRelease;
    // A value changed by the user.
    TNotifyEvent OnChange;

  protected:
    void Resized() override;

  private:
    struct Column {
        int minimum = 0, maximum = 0, step = 1, value = 0;
        TButton* up = nullptr;
        TButton* down = nullptr;
        TPanel* value_panel = nullptr;
    };
    int wrap(const Column& c, int v) const;
    void show(Column& c);
    void arrange();
    std::vector<Column> columns_;
};

// The digits 0 to 9, a back-space and Enter. Keys go to the Target edit: digits are appended,
// back-space removes the last character, Enter reaches the edit as the key code 13 (its
// OnKeyPress and OnKeyDown).
class UI_API TTouchKeyboard : public TPanel {
    UI_CLASS(TTouchKeyboard)
  public:
    explicit TTouchKeyboard(TComponent* owner);
    TCustomEdit* Target = nullptr;
    // Presses a key by its caption ("0".."9", "<-", "Enter").
    void Press(const std::string& key);

  protected:
    void Resized() override;

  private:
    void arrange();
    std::vector<TButton*> keys_;
};

}  // namespace ui
