// The grammar actions of Begin Dialog blocks and of form text.

#include "core/compiler/dialog_definition.h"

#include <cwchar>

#include "core/compiler/actions.h"
#include "core/compiler/compiler.h"
#include "core/context.h"
#include "core/values/number_text.h"

namespace talmic {
namespace {

// Turns the nodes of dialog statements and form text into calls on the compile's one
// DialogBuilder. ActControlClass resets the pending control, later actions fill in its area,
// caption, field and style, and the last of them appends it; End then stores the whole dialog.
// Begin Dialog lines are read from left to right by LineReader, form text one name and value at a
// time through Property. Fields get their variables late: when a variable of the dialog's type is
// declared, or for a form as soon as its text ends.
constexpr uint32_t kFormColor = RGB(0xC0, 0xC0, 0xC0);

// Forms measure in twips, and their Client properties leave out the window's frame.
constexpr int kTwipsPerDialogUnit = 30;
constexpr int kClientHeightOffset = 162;
constexpr int kClientWidthOffset = 96;
constexpr int kClientTopOffset = -276;
constexpr int kClientLeftOffset = -48;

bool IsText(const ParseNode& node) {
  return node.nKind == NodeKind::String || node.nKind == NodeKind::StrIdent;
}

// Reads the nodes of one line from left to right.
class LineReader {
 public:
  LineReader(Compiler& compiler, ParseNode* first) : m_compiler(compiler), m_next(first) {}

  bool AtEnd() const { return !m_next; }
  bool AtText() const { return m_next && IsText(*m_next); }
  // Needs a node to be left, because it reads the node's pNext. Optional operands are therefore
  // tested with AtEnd first, as in TakeStyleOr and TakeField.
  ParseNode& Take() { return *std::exchange(m_next, m_next->pNext); }

  int16_t TakeInteger() { return TakeConstant().ToInteger(m_compiler.ctx); }
  int32_t TakeLong() { return TakeConstant().ToLong(m_compiler.ctx); }
  DWORD TakeStyleOr(DWORD usual) { return AtEnd() ? usual : TakeLong(); }

  std::wstring TakeText() {
    ParseNode& node = Take();
    // A literal is known now and is copied without its quotes. Any other node is compiled to a
    // slot, and the text holds only a placeholder made from that.
    if (node.nKind == NodeKind::String) return std::wstring(node.pSymbol->Unquoted());
    return TextPlaceholder(m_compiler.generator.CompileDialogOperand(node));
  }

  void TakeCaption() {
    PendingControl& control = m_compiler.dialog.control;
    // Must be read before TakeText, which moves m_next on to the following node.
    control.nTextSymbol = m_next->pSymbol->nSelf;
    control.text = TakeText();
  }

  // Every field is a member of the dialog's type, but not every control keeps its value there.
  void TakeField(bool holdsValue) {
    if (AtEnd()) return;
    DialogBuilder& dialog = m_compiler.dialog;
    const ControlKind kind = KindOfControl(*dialog.control.pKeyword);
    // Uses up an ordinal even if the field turns out to be loose. If a push button's field draws
    // 3, the text box after it gets 4, and the button's entry does not record the 3.
    const int member = dialog.AddMember();
    dialog.control.entry.name = Take().pSymbol->nSelf;
    if (holdsValue || kind == ControlKind::CheckBox || kind == ControlKind::TextBox) {
      dialog.control.entry.member = member;
    } else {
      dialog.info->looseFields.push_back({dialog.control.entry.name});
    }
  }

 private:
  Value TakeConstant() {
    // The value is read while compiling, straight from the slot that the node was compiled to, so
    // the operand must have its value by then.
    return m_compiler.ctx.store[m_compiler.generator.CompileNode(Take())].Read();
  }

  Compiler& m_compiler;
  ParseNode* m_next;
};

// The mode is 0 for one line, 1 for several, or else style bits.
DWORD TextBoxStyle(LineReader& line) {
  // Without a mode, or with 0, the style is WS_TABSTOP | ES_AUTOHSCROLL; with 1 it is WS_TABSTOP
  // and the three multi-line bits; a mode of 4 gives WS_TABSTOP | 4. A style that follows the mode
  // replaces all of this, the tab stop included.
  const DWORD mode = line.AtEnd() ? 0 : line.TakeLong();
  const DWORD multiLine = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  return line.TakeStyleOr(WS_TABSTOP | (mode == 0 ? ES_AUTOHSCROLL : mode == 1 ? multiLine : mode));
}

// Overwrites the slot numbers of an earlier call, so code compiled later refers to the newest
// variables. The fields of a form get variables under their own names, those of other dialogs
// unnamed ones.
void GiveFieldsSlots(Context& ctx, DialogInfo& info) {
  for (DialogEntry& entry : info.entries) {
    if (entry.member == kNoMember) continue;
    entry.variable =
        ctx.store.AddSlot(VT_VARIANT, info.bEventMode ? entry.name : Variable::kUnnamed);
  }
  for (LooseField& field : info.looseFields) {
    field.variable = ctx.store.AddSlot(VT_VARIANT, Variable::kUnnamed);
  }
}

// One line of form text.
struct Property {
  explicit Property(const ParseNode& node) : name(*node.pChild->pSymbol), value(*node.pSymbol) {}

  bool Is(std::wstring_view known) const { return IsSameName(name.pszName, known); }

  uint32_t Color() const {
    const std::wstring_view text = value.pszName;
    // A text that starts with & is a radix literal and counts as 0 if it cannot be parsed. Other
    // texts are decimal, and _wtoi also gives 0 for what is no number.
    return text.starts_with(L'&') ? ParseRadixLiteral(text).value_or(0) : _wtoi(value.pszName);
  }

  // Whole units only, as the division drops the remainder: 3000 twips are 100 units, 3014 as well.
  int Units() const { return _wtoi(value.pszName) / kTwipsPerDialogUnit; }

  // The properties that size a form and a control alike.
  template <typename Template>
  void ApplySize(Template& window) const {
    if (Is(L"Height")) window.cy = Units();
    if (Is(L"Width")) window.cx = Units();
    if (Is(L"ClientHeight")) window.cy = Units() + kClientHeightOffset;
    if (Is(L"ClientWidth")) window.cx = Units() + kClientWidthOffset;
  }

  const SymbolRecord& name;
  const SymbolRecord& value;
};

}  // namespace

int AllocUserTypeVariable(Compiler& compiler, SymbolRecord& name) {
  DialogInfo* info = compiler.ctx.store[name.nSlot].GetDialog();
  if (info) GiveFieldsSlots(compiler.ctx, *info);
  return name.nSlot;
}

std::optional<int> FindDialogField(const DialogInfo& info, const SymbolRecord& name) {
  for (const DialogEntry& entry : info.entries) {
    // A control that keeps no value has its name in an entry too, but without a member. Such an
    // entry is passed over, so that the search goes on to the loose fields, where the same name
    // has its variable.
    if (entry.name == name.nSelf && entry.member != kNoMember) return entry.variable;
  }
  for (const LooseField& field : info.looseFields) {
    if (field.name == name.nSelf) return field.variable;
  }
  return std::nullopt;
}

// --- Begin Dialog

HRESULT ActDialogBegin(Compiler& compiler, ParseNode& name) {
  DialogBuilder& dialog = compiler.dialog;
  dialog.Begin(*name.pSymbol);
  DLGTEMPLATE& header = dialog.header;
  if (compiler.ctx.wFontSize != 0) header.style |= DS_SETFONT;

  LineReader line(compiler, name.pNext);
  header.cx = line.TakeInteger();
  header.cy = line.TakeInteger();
  // Two numbers before the title are a size, four are a position and a size. Which it is shows
  // only at the third operand, so the first two are stored as a size for the time being.
  if (line.AtText()) {
    header.style |= DS_CENTER;
  } else {
    // Moves the supposed size to the position and reads the real size. For 10, 20, 200, 100 cx is
    // first 10 and cy 20; then x becomes 10 and cx 200, y becomes 20 and cy 100.
    header.x = std::exchange(header.cx, line.TakeInteger());
    header.y = std::exchange(header.cy, line.TakeInteger());
  }
  dialog.title = line.TakeText();
  if (!line.AtEnd()) dialog.info->nDialogFunction = line.Take().pSymbol->nSelf;
  return S_OK;
}

HRESULT ActControlClass(Compiler& compiler, SymbolRecord& name) {
  // Replaces the whole pending control, so nothing of the previous one, such as its text or style,
  // carries over. It has to run before the actions that fill in the control.
  compiler.dialog.control = {.pKeyword = &name};
  return S_OK;
}

HRESULT ActDefineArea(Compiler& compiler, ParseNode& node) {
  DLGITEMTEMPLATE& item = compiler.dialog.control.item;
  LineReader line(compiler, node.pChild);
  item.x = line.TakeInteger();
  item.y = line.TakeInteger();
  item.cx = line.TakeInteger();
  item.cy = line.TakeInteger();
  return S_OK;
}

HRESULT ActComboBox(Compiler& compiler, ParseNode& node) {
  PendingControl& control = compiler.dialog.control;
  LineReader line(compiler, node.pChild);
  control.entry.value = compiler.generator.CompileDialogOperand(line.Take());
  line.TakeField(true);
  control.item.style = line.TakeStyleOr(WS_TABSTOP);
  return compiler.dialog.AppendDialogItem();
}

HRESULT ActPushButton(Compiler& compiler, ParseNode& node) {
  PendingControl& control = compiler.dialog.control;
  LineReader line(compiler, node.pChild);
  line.TakeCaption();
  line.TakeField(false);
  // Labels come through here as well. They cannot take the focus, so their usual style has no tab
  // stop.
  const bool isLabel = KindOfControl(*control.pKeyword) == ControlKind::Text;
  control.item.style = line.TakeStyleOr(isLabel ? 0 : WS_TABSTOP);
  return compiler.dialog.AppendDialogItem();
}

HRESULT ActPicture(Compiler& compiler, ParseNode& node) {
  LineReader line(compiler, node.pChild);
  line.TakeCaption();
  line.Take();  // The picture's type: every picture is a bitmap file.
  line.TakeField(false);
  compiler.dialog.control.item.style = line.TakeStyleOr(0);
  return compiler.dialog.AppendDialogItem();
}

HRESULT ActOkButton(Compiler& compiler, ParseNode& node) {
  PendingControl& control = compiler.dialog.control;
  LineReader line(compiler, node.pChild);
  // Has to be settled before TakeField, which may use up the last node. A text box with only a
  // field still goes through TextBoxStyle and gets mode 0; one with no operands at all gets the
  // plain tab stop.
  const bool hasMode = !line.AtEnd() && KindOfControl(*control.pKeyword) == ControlKind::TextBox;
  line.TakeField(false);
  control.item.style = hasMode ? TextBoxStyle(line) : WS_TABSTOP;
  return compiler.dialog.AppendDialogItem();
}

HRESULT ActOptionGroup(Compiler& compiler, ParseNode& node) {
  // The count stands at -1 before the group's first option button, so that the buttons of each
  // group are numbered from the start again.
  compiler.dialog.RestartOptionNumbers();
  LineReader(compiler, node.pChild).TakeField(true);
  return compiler.dialog.AppendDialogItem();
}

HRESULT ActDialogDef(Compiler& compiler, ParseNode&) { return compiler.dialog.End(); }

// --- Form text

HRESULT ActFormBegin(Compiler& compiler, SymbolRecord& name) {
  compiler.dialog.Begin(name);
  compiler.dialog.info->color = kFormColor;
  // Makes GiveFieldsSlots name the variables, so it must be set before ActVbForm calls that.
  compiler.dialog.info->bEventMode = true;
  return S_OK;
}

HRESULT ActFormProp(Compiler& compiler, ParseNode& node) {
  DialogBuilder& dialog = compiler.dialog;
  const Property property(node);
  property.ApplySize(dialog.header);
  if (property.Is(L"BackColor")) dialog.info->color = property.Color();
  if (property.Is(L"Caption")) dialog.title = property.value.Unquoted();
  // Each property line becomes a field of the form, also when it is none of those handled above.
  return dialog.AddEntry({.name = property.name.nSelf, .member = dialog.AddMember()});
}

HRESULT ActControlName(Compiler& compiler, SymbolRecord& name) {
  compiler.dialog.control.entry.name = name.nSelf;
  return S_OK;
}

HRESULT ActCtrlProp(Compiler& compiler, ParseNode& node) {
  PendingControl& control = compiler.dialog.control;
  const Property property(node);
  property.ApplySize(control.item);
  if (property.Is(L"Top")) control.item.y = property.Units();
  if (property.Is(L"ClientTop")) control.item.y = property.Units() + kClientTopOffset;
  if (property.Is(L"ClientLeft")) control.item.cx = property.Units() + kClientLeftOffset;
  if (property.Is(L"BackColor")) control.color = property.Color();
  if (property.Is(L"Caption")) control.text = property.value.Unquoted();
  return S_OK;
}

HRESULT ActCtrlLeft(Compiler& compiler, ParseNode& node) {
  compiler.dialog.control.item.x = Property(node).Units();
  return S_OK;
}

HRESULT ActDefControl(Compiler& compiler, ParseNode&) {
  // In form text each control gets a member, whatever its kind, whereas TakeField gives one only
  // to controls that hold a value.
  compiler.dialog.control.entry.member = compiler.dialog.AddMember();
  return compiler.dialog.AppendDialogItem();
}

// The module's code shows the form where its text stands, and ends when it closes.
HRESULT ActVbForm(Compiler& compiler, ParseNode& node) {
  DialogBuilder& dialog = compiler.dialog;
  // Comes first, because the nodes below refer to the form by its name, which stands for the
  // dialog's slot only after End. No variable is declared for a form, so its fields get their
  // slots here.
  if (const HRESULT hr = dialog.End(); FAILED(hr)) return hr;
  GiveFieldsSlots(compiler.ctx, *dialog.info);

  // These two nodes are not from the parser: they stand for a statement that shows the form. They
  // live on the stack, and so only until this function returns.
  ParseNode form{NodeKind::ObjectRef, &dialog.Name(), node.nLine, node.nPiece};
  ParseNode show{NodeKind::Dialog, &dialog.Name(), node.nLine, node.nPiece, 0, &form};
  compiler.generator.CompileNode(show);
  compiler.ctx.program.Emit(OP_RETURN);
  return S_OK;
}

}  // namespace talmic
