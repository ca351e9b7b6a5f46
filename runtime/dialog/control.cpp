/*
 * Turns the operations of a dialog control into window messages. Everything passes through Send,
 * which picks the ANSI or the wide call by the context's flag; SendText and ReceiveText convert
 * texts to match. Combo boxes and list boxes use different message numbers for the same request,
 * so the list operations choose by IsCombo. Bitmaps need care over ownership, which ShowBitmap
 * settles.
 */
#include "runtime/dialog/control.h"

#include "core/values/array.h"
#include "platform/ansi_or_wide.h"
#include "platform/handles.h"
#include "runtime/builtin.h"

namespace talmic {
namespace {

// How many elements the first dimension has.
size_t ListLength(const SAFEARRAY* array) {
  return ElementCount(array) == 0 ? 0 : BoundsOf(*array, 1).cElements;
}

}  // namespace

bool Control::IsCombo() const {
  return Kind() == ControlKind::ComboBox || Kind() == ControlKind::DropComboBox ||
         Kind() == ControlKind::DropListBox;
}

std::wstring Control::Text() const {
  const size_t length = Send(WM_GETTEXTLENGTH);
  // WM_GETTEXT counts the terminator in the size it is given, hence the extra one.
  return ReceiveText(WM_GETTEXT, length + 1, length);
}

void Control::SetText(const std::wstring& text) const { SendText(WM_SETTEXT, text); }

bool Control::HasNumber() const {
  return Kind() == ControlKind::CheckBox || Kind() == ControlKind::OptionButton ||
         Kind() == ControlKind::DropListBox || Kind() == ControlKind::ListBox;
}

// For a list this is the index of the selected item, or -1 when there is none.
int16_t Control::Number() const { return HasItems() ? Selection() : Send(BM_GETCHECK); }

size_t Control::AddItems(const Variable& array) const {
  size_t index = 0;
  // Converting an object runs its code, which may change the array.
  for (; index < ListLength(array.GetArray()) && !m_ctx.Failed(); ++index) {
    const Value element =
        Value::At(BaseType(array.GetCurrentType()), ElementAt(*array.GetArray(), index));
    const std::wstring text = element.ToString(m_ctx).Copy();
    // An empty element is skipped but still counted: "a", "", "b" adds two items and returns 3.
    if (!text.empty()) SendText(IsCombo() ? CB_ADDSTRING : LB_ADDSTRING, text);
  }
  return index;
}

std::wstring Control::SelectedText() const {
  const LRESULT item = Send(LB_GETCURSEL);
  // LB_ERR is negative, so a missing selection and a failed length query both end in the empty
  // text below.
  const LRESULT length = item < 0 ? LB_ERR : Send(LB_GETTEXTLEN, item);
  return length < 0 ? std::wstring() : ReceiveText(LB_GETTEXT, item, length);
}

// A name that Windows would read short shows nothing, as a missing file does.
void Control::SetPicture(const std::wstring& file) const {
  ShowBitmap(IsWholeName(file) ? CallAW(m_ctx.bAnsi, LoadImageA, LoadImageW, nullptr, file.c_str(),
                                        IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)
                               : nullptr);
}

// Takes over `bitmap`. The one shown before comes back from STM_SETIMAGE and is owned by
// `replaced`, so it is deleted on leaving. If the control doesn't hold the new handle itself,
// nobody else would free it, and it is deleted here.
void Control::ShowBitmap(HANDLE bitmap) const {
  const UniqueGdi<HBITMAP> replaced(
      reinterpret_cast<HBITMAP>(Send(STM_SETIMAGE, IMAGE_BITMAP, bitmap)));
  // The control may have made a copy, or have no use for a bitmap.
  if (bitmap && bitmap != reinterpret_cast<HANDLE>(Send(STM_GETIMAGE, IMAGE_BITMAP))) {
    DeleteObject(bitmap);
  }
}

LRESULT Control::Send(UINT message, WPARAM wParam, const void* data) const {
  const auto send = m_ctx.bAnsi ? SendMessageA : SendMessageW;
  return send(m_window, message, wParam, reinterpret_cast<LPARAM>(data));
}

LRESULT Control::SendToList(UINT toCombo, UINT toListBox, WPARAM wParam) const {
  return Send(IsCombo() ? toCombo : toListBox, wParam);
}

void Control::SendText(UINT message, const std::wstring& text) const {
  const auto send = [&](const void* data) { return Send(message, 0, data); };
  // The same function serves for both variants, because Send chooses between them by the same
  // flag.
  CallAW(m_ctx.bAnsi, send, send, text.c_str());
}

std::wstring Control::ReceiveText(UINT message, WPARAM wParam, size_t length) const {
  // A wide buffer holds as many ANSI characters too.
  std::wstring buffer(length + 1, L'\0');
  Send(message, wParam, buffer.data());
  // The buffer starts out zeroed, so it ends in a NUL even if the control writes nothing, and the
  // text is cut at the first one.
  return m_ctx.bAnsi ? AnsiToWide(reinterpret_cast<const char*>(buffer.c_str())) : buffer.c_str();
}

}  // namespace talmic
