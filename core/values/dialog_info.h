// A compiled user dialog: its template for the dialog manager, and what ties each control to the
// script. The compiler makes it, the compiled image stores it and the Dialog built-in shows it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talmic {

enum class ControlKind : uint8_t {
  ButtonGroup,
  OptionGroup,
  CancelButton,
  CheckBox,
  ComboBox,
  DropComboBox,
  DropListBox,
  GroupBox,
  ListBox,
  OkButton,
  OptionButton,
  Picture,
  PushButton,
  Text,
  TextBox,
  HScrollBar,
  VScrollBar,
  Custom,  // the keyword is the name of a window class
};

// A control's identifier: the index of its entry in the low byte, its kind in the high one.
struct ControlId {
  static ControlId From(WORD id) { return {LOBYTE(id), static_cast<ControlKind>(HIBYTE(id))}; }
  WORD ToWord() const { return MAKEWORD(index, kind); }

  uint8_t index;
  ControlKind kind;
};

inline constexpr uint32_t kButtonFaceColor = 0x80000000 | COLOR_BTNFACE;
inline constexpr int32_t kNoMember = -1;

// What Dialog answers, besides the number of a push button.
inline constexpr int kOkResult = -1;
inline constexpr int kCancelResult = 0;

// In a template, the word after this one is a number that stands in place of a name.
inline constexpr WORD kOrdinalMark = 0xFFFF;

// One control, or one property line of a form. Compiled images hold it as it is.
struct DialogEntry {
  uint32_t color = 0;          // recorded, never applied
  int32_t name = 0;            // symbol index; 0 or less for none
  int32_t variable = 0;        // slot of the field that holds the control's value; 0 for none
  int32_t member = kNoMember;  // that field's ordinal in the dialog's type
  int32_t value = 0;           // a button's result or number; for a list, the slot of its items
};
static_assert(sizeof(DialogEntry) == 20);

// A field that no control keeps its value in, such as a button's. Only the script uses it.
struct LooseField {
  int name;
  int variable = 0;
};

struct DialogInfo {
  static constexpr size_t kMaxEntries = 255;
  static constexpr size_t kMaxTemplateBytes = 16384;

  // The number of items that the template announces. A form has more entries than that.
  size_t ItemCount() const;

  // Whether the dialog manager can read the template without leaving it.
  bool HasSoundTemplate() const;

  std::vector<WORD> dialogTemplate;   // a DLGTEMPLATE and its items
  uint32_t color = kButtonFaceColor;  // recorded, never applied
  bool bEventMode = false;            // events go to procedures named after the controls
  int32_t nDialogFunction = -1;       // symbol index; negative for none
  std::vector<DialogEntry> entries;
  std::vector<LooseField> looseFields;  // for the compiler alone
};

// A title or text given as a variable is not known until the dialog is shown. The template holds a
// placeholder for it that names the variable's slot.
std::wstring TextPlaceholder(int slot);
std::optional<int> PlaceholderSlot(std::wstring_view text);

}  // namespace talmic
