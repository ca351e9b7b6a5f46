// The text of a rich-edit window as lines and words, with its edits reported line by line.
// Only part of the Text Object Model works everywhere, so this rests on the EM_ messages.
#pragma once

#include <windows.h>

#include <richedit.h>
#include <tom.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/com_ptr.h"
#include "platform/text_lines.h"

namespace talmic {

// Stands for wide text where a rich edit or a file asks for a code page.
inline constexpr UINT kUtf16CodePage = 1200;

// The colour of plain text, whichever the user chose for it.
inline constexpr COLORREF kAutoColor = static_cast<COLORREF>(tomAutoColor);

inline constexpr float kTwipsPerPoint = 20.0f;

class RichText {
 public:
  using EditListener = std::function<void(const LineEdit&)>;

  // `baseProc` is the rich edit's own procedure, below whatever the window adds to it.
  RichText(HWND window, WNDPROC baseProc, EditListener onEdit);

  // Takes hold of the control's Text Object Model; nothing else works before this has succeeded.
  HRESULT AttachTextObjectModel();

  // For when the window is destroyed: whatever is asked afterwards does nothing.
  void Close();

  const CComPtr2<ITextSelection>& TextSelection() const { return m_pSelection; }

  // Hands a message to the rich edit and catches up with what it did to text and selection.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  template <typename Record>
  LRESULT Send(UINT message, WPARAM wParam, Record* record) {
    return Send(message, wParam, reinterpret_cast<LPARAM>(record));
  }

  // True while the rich edit is in the middle of a message, as when it paints during an edit.
  bool IsBusy() const { return m_nDepth > 0; }

  // Catches up with every edit, also one made through the Text Object Model that kept the length.
  // False when there was none.
  bool Refresh();

  // The text as of the last Send or Refresh. Views into it last until the next one.
  const TextLines& Lines() const { return m_lines; }

  TextRange Selection();
  int Caret();  // the end of the selection that moves
  int CaretLine() { return m_lines.LineOf(Caret()); }
  void Select(TextRange range);
  void GoToLine(int line);

  // The top left corner of a character, in client coordinates.
  POINT PointOf(int position);
  int PositionAt(POINT point);   // the nearest place for the caret
  int CharacterAt(POINT point);  // the one under the point; beyond a line's end, its line break
  LineSpan VisibleLines();

  bool IsReadOnly();

  // Each is one step of the undo history. Lines end in CR.
  void ReplaceSelection(std::wstring_view text);
  void Overwrite(int position, std::wstring_view text);  // keeps the selection and the view

  // Turning it off forgets the history.
  void EnableUndo(bool enable);

  // Neither is an edit: the undo history and the modified flag stay as they are.
  struct ColorRun {
    TextRange range;
    COLORREF color;
  };
  void SetColors(const std::vector<ColorRun>& runs);
  void SetTabStop(float points);

  // How many characters the window takes.
  int Limit() { return Send(EM_GETLIMITTEXT); }

  // WM_SETTEXT and an EM_STREAMIN of the whole text, quicker where the old text is long.
  LRESULT SetText(const char* text);
  LRESULT StreamIn(WPARAM format, EDITSTREAM* stream);

  // Each replaces the whole text, forgets the undo history and leaves the text unmodified.
  void Load(std::wstring_view text);
  void LoadRtf(std::string_view rtf);

 private:
  class Detour;
  class Unrecorded;

  template <typename Param = LPARAM>
  LRESULT CallBase(UINT message, WPARAM wParam = 0, Param lParam = 0);
  int CurrentLength();
  TextRange CurrentSelection();
  void SetSelection(int anchor, int caret);
  void SetColor(const ColorRun& run);
  void RestoreTabStops();
  void Discard(int kept);
  void ForgetEdits();

  HWND m_hWnd;
  WNDPROC m_pfnBase;
  EditListener m_onEdit;
  CComPtr2<ITextDocument> m_pTextDocument;
  CComPtr2<ITextSelection> m_pSelection;
  TextLines m_lines;
  int m_nDepth = 0;
  std::optional<float> m_fParagraphTabStop;  // in points, where the rich edit has no default

  // What the rich edit can be told but not everywhere be asked.
  int m_nAnchor = 0;  // the end of the selection that stays
  bool m_bSelectionHidden = false;
  bool m_bUndoEnabled = true;
};

}  // namespace talmic
