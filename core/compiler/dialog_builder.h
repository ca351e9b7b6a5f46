// Puts a user dialog together, control by control, for both notations.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/symbols.h"
#include "core/values/dialog_info.h"

namespace talmic {

class Context;

// The kind that a control's keyword stands for.
ControlKind KindOfControl(const SymbolRecord& keyword);

// What the definition has said so far about the control that is being defined.
struct PendingControl {
  const SymbolRecord* pKeyword = nullptr;
  DLGITEMTEMPLATE item{};
  DialogEntry entry{.name = kNoSymbol};
  uint32_t color = kButtonFaceColor;
  std::wstring text;
  int nTextSymbol = kNoSymbol;  // names a button that has no field
};

// Definitions do not nest, so one builder serves a whole compile. Failures are raised.
class DialogBuilder {
 public:
  explicit DialogBuilder(Context& ctx) : m_ctx(ctx) {}

  // Starts an untitled dialog without controls.
  void Begin(SymbolRecord& name);

  // Gives the dialog's type one more field, and the ordinal of that.
  int AddMember() { return m_nMemberCounter++; }

  HRESULT AddEntry(const DialogEntry& entry);
  void RestartOptionNumbers() { m_nOptionCount = -1; }

  // Appends `control` to the template and the entries.
  HRESULT AppendDialogItem();

  // Stores the dialog in a slot that its name then stands for.
  HRESULT End();

  SymbolRecord& Name() const { return *m_pName; }

  DLGTEMPLATE header{};  // with DS_SETFONT the dialog gets the Context's font
  std::wstring title;
  std::shared_ptr<DialogInfo> info;
  PendingControl control;

 private:
  void CompleteByKind(ControlKind kind);
  std::vector<WORD> Head() const;
  HRESULT CheckSize();

  Context& m_ctx;
  SymbolRecord* m_pName = nullptr;
  std::vector<WORD> m_items;
  int m_nMemberCounter = 0;
  int m_nPushButtonCount = 0;
  int m_nOptionCount = 0;  // of the last option button; each group restarts it at -1
};

}  // namespace talmic
