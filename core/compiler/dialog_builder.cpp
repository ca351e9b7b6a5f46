#include "core/compiler/dialog_builder.h"

#include <cstring>

#include "core/context.h"

namespace talmic {
namespace {

using enum ControlKind;

// In the order of kControlClassNames.
constexpr std::array<ControlKind, kControlClassNames.size()> kKindOfKeyword = {
    Text,        Text,        OptionGroup,  PushButton,  HScrollBar,   VScrollBar, Text,
    DropListBox, DropListBox, DropListBox,  Text,        Text,         OkButton,   CancelButton,
    CheckBox,    ComboBox,    DropComboBox, DropListBox, ListBox,      GroupBox,   PushButton,
    Text,        TextBox,     ButtonGroup,  OptionGroup, OptionButton, Picture};

// How a template names the system's window classes.
enum class ClassAtom : WORD { None = 0, Button = 0x80, Edit, Static, ListBox, ScrollBar, ComboBox };

struct ControlLook {
  ClassAtom windowClass;
  DWORD style;
};

ControlLook LookOf(ControlKind kind) {
  // clang-format off
  switch (kind) {
    case ButtonGroup:
    case OptionGroup:  return {ClassAtom::Static,    WS_GROUP};
    case CancelButton:
    case PushButton:   return {ClassAtom::Button,    BS_NOTIFY};
    case CheckBox:     return {ClassAtom::Button,    BS_NOTIFY | BS_AUTOCHECKBOX};
    case ComboBox:     return {ClassAtom::ComboBox,  WS_VSCROLL | CBS_SIMPLE};
    case DropComboBox: return {ClassAtom::ComboBox,  WS_VSCROLL | CBS_DROPDOWN};
    case DropListBox:  return {ClassAtom::ComboBox,  WS_VSCROLL | CBS_DROPDOWNLIST};
    case GroupBox:     return {ClassAtom::Button,    WS_TABSTOP | BS_GROUPBOX};
    case ListBox:      return {ClassAtom::ListBox,   WS_VSCROLL | WS_BORDER | LBS_NOTIFY};
    case OkButton:     return {ClassAtom::Button,    BS_NOTIFY | BS_DEFPUSHBUTTON};
    case OptionButton: return {ClassAtom::Button,    BS_NOTIFY | BS_AUTORADIOBUTTON};
    case Picture:      return {ClassAtom::Static,    SS_SUNKEN | SS_CENTERIMAGE | SS_BITMAP};
    case Text:         return {ClassAtom::Static,    SS_LEFT};
    case TextBox:      return {ClassAtom::Edit,      WS_BORDER};
    case HScrollBar:   return {ClassAtom::ScrollBar, WS_TABSTOP | SBS_HORZ};
    case VScrollBar:   return {ClassAtom::ScrollBar, WS_TABSTOP | SBS_VERT};
    default:           return {ClassAtom::None,      WS_TABSTOP};
  }
  // clang-format on
}

template <typename Record>
void AppendRecord(std::vector<WORD>& words, const Record& record) {
  const size_t start = words.size();
  words.resize(start + sizeof record / sizeof(WORD));
  std::memcpy(&words[start], &record, sizeof record);
}

void AppendText(std::vector<WORD>& words, std::wstring_view text) {
  // At its start the mark would make a number of the text, and records of the rest of it.
  while (text.starts_with(kOrdinalMark)) text.remove_prefix(1);
  words.insert(words.end(), text.begin(), text.end());
  words.push_back(0);
}

// Every item starts on a four-byte boundary.
void Align(std::vector<WORD>& words) { words.resize(words.size() + words.size() % 2); }

}  // namespace

static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18);

ControlKind KindOfControl(const SymbolRecord& keyword) {
  const size_t index = keyword.nSelf - kFirstControlClassSymbol;
  return index < kKindOfKeyword.size() ? kKindOfKeyword[index] : Custom;
}

void DialogBuilder::Begin(SymbolRecord& name) {
  m_pName = &name;
  header = {.style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU};
  title.clear();
  info = std::make_shared<DialogInfo>();
  m_items.clear();
  m_nMemberCounter = m_nPushButtonCount = m_nOptionCount = 0;
}

HRESULT DialogBuilder::AddEntry(const DialogEntry& entry) {
  if (info->entries.size() == DialogInfo::kMaxEntries) {
    return m_ctx.RaiseError(E_FAIL, L"Number of controls on dialog exceeds limit of 255");
  }
  info->entries.push_back(entry);
  return S_OK;
}

HRESULT DialogBuilder::AppendDialogItem() {
  const ControlKind kind = KindOfControl(*control.pKeyword);
  const ControlId id{static_cast<uint8_t>(info->entries.size()), kind};
  CompleteByKind(kind);
  if (const HRESULT hr = AddEntry(control.entry); FAILED(hr)) return hr;
  // Colours go by item, not by entry: the two differ in a form, whose properties come first.
  info->entries[header.cdit].color = control.color;

  const ControlLook look = LookOf(kind);
  control.item.id = id.ToWord();
  control.item.style |= look.style | WS_CHILD | WS_VISIBLE;
  AppendRecord(m_items, control.item);
  if (kind == Custom) {
    AppendText(m_items, control.pKeyword->pszName);
  } else {
    m_items.insert(m_items.end(), {kOrdinalMark, static_cast<WORD>(look.windowClass)});
  }
  AppendText(m_items, control.text);
  m_items.push_back(0);  // no creation data
  Align(m_items);
  ++header.cdit;
  return CheckSize();
}

HRESULT DialogBuilder::End() {
  if (const HRESULT hr = CheckSize(); FAILED(hr)) return hr;
  info->dialogTemplate = Head();
  info->dialogTemplate.insert(info->dialogTemplate.end(), m_items.begin(), m_items.end());
  m_pName->kind = Token::DeclaredDlgTypeName;
  m_pName->nSlot = m_ctx.store.AddDialog(info, m_pName->nSelf);
  return m_ctx.Status();
}

// The text, value and name that a kind has without being told.
void DialogBuilder::CompleteByKind(ControlKind kind) {
  DialogEntry& entry = control.entry;
  int defaultName = control.nTextSymbol;
  switch (kind) {
    case OkButton:
      control.text = L"OK";
      entry.value = kOkResult;
      defaultName = kOkSymbol;
      break;
    case CancelButton:
      control.text = L"Cancel";
      entry.value = kCancelResult;
      defaultName = kCancelSymbol;
      break;
    case OptionButton:
      entry.value = ++m_nOptionCount;
      break;
    case PushButton:
      entry.value = ++m_nPushButtonCount;
      break;
    case CheckBox:
      break;
    default:
      return;
  }
  if (entry.name == kNoSymbol) entry.name = defaultName;
}

std::vector<WORD> DialogBuilder::Head() const {
  std::vector<WORD> words;
  AppendRecord(words, header);
  words.insert(words.end(), {0, 0});  // no menu, the system's window class
  AppendText(words, title);
  if (header.style & DS_SETFONT) {
    words.push_back(m_ctx.wFontSize);
    AppendText(words, m_ctx.szFontFace);
  }
  Align(words);
  return words;
}

HRESULT DialogBuilder::CheckSize() {
  const size_t bytes = (Head().size() + m_items.size()) * sizeof(WORD);
  return bytes <= DialogInfo::kMaxTemplateBytes ? S_OK : m_ctx.RaiseLimit(Limit::DialogSize);
}

}  // namespace talmic
