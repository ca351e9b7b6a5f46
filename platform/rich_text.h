// The text of a rich-edit window as lines and words, with its edits reported line by line.
// Only part of the Text Object Model works everywhere, so this rests on the EM_ messages.
#pragma once

#include <windows.h>

#include <richedit.h>
#include <tom.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com_ptr.h"
#include "platform/text_lines.h"

namespace talmic {

class RichText {
 public:
  using EditListener = std::function<void(const LineEdit&)>;

  // `baseProc` is the rich edit's own procedure, below whatever the window adds to it.
  RichText(HWND window, WNDPROC baseProc, EditListener onEdit);
  ~RichText();

  // Takes hold of the control's Text Object Model; nothing else works before this has succeeded.
  HRESULT Open();
  const CComPtr2<ITextSelection>& TextSelection() const { return m_pSelection; }

  // Hands a message to the rich edit and catches up with what it did to text and selection.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  template <typename Record>
  LRESULT Send(UINT message, WPARAM wParam, Record* record) {
    return Send(message, wParam, reinterpret_cast<LPARAM>(record));
  }

  // Catches up with edits that no message told of: those made through the Text Object Model.
  void Refresh();

  // The text as of the last Send or Refresh. Views into it last until the next one.
  const TextLines& Lines() const { return m_lines; }

  TextRange Selection();
  int Caret();  // the end of the selection that moves
  int CaretLine() { return m_lines.LineOf(Caret()); }
  void Select(TextRange range);
  void GoToLine(int line);

  // The top left corner of a character, in client coordinates.
  POINT PointOf(int position);
  int PositionAt(POINT point);
  LineSpan VisibleLines();

  bool IsReadOnly();

  // Each is one step of the undo history. Lines end in CR.
  void ReplaceSelection(std::wstring_view text);
  void Replace(TextRange range, std::wstring_view text);  // keeps the selection and the view

  // Turning it off forgets the history.
  void EnableUndo(bool enable);

  // Neither is an edit: the undo history and the modified flag stay as they are.
  struct ColorRun {
    TextRange range;
    COLORREF color;  // or tomAutoColor
  };
  void SetColors(const std::vector<ColorRun>& runs);
  void SetTabStop(float points);

  // Replace the whole text and forget the undo history. `flags` are those of ITextDocument::Open.
  // A load that fails, as that of a file above the window's text limit does, changes nothing.
  // `formatted` tells whether the file brought its own colours.
  HRESULT Load(const std::wstring& path, UINT flags, UINT codePage, bool* formatted);
  void Clear();

  // Writes ANSI text with CR LF. A save that fails leaves an older file whole.
  HRESULT Save(const std::wstring& path);

 private:
  class Unnoticed;

  LRESULT CallBase(UINT message, WPARAM wParam, LPARAM lParam);
  void TrackAnchor();
  void StreamIn(UINT format, std::string_view bytes);

  HWND m_hWnd;
  WNDPROC m_pfnBase;
  EditListener m_onEdit;
  CComPtr2<ITextDocument> m_pTextDocument;
  CComPtr2<ITextSelection> m_pSelection;
  TextLines m_lines;
  int m_nAnchor = 0;  // the end of the selection that stays
  bool m_bUndoEnabled = true;
};

}  // namespace talmic
