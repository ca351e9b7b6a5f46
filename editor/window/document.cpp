// Text that comes and goes in bulk: files, the messages that replace it, and the clipboard.
#include <algorithm>
#include <type_traits>

#include "editor/window/bad_argument.h"
#include "editor/window/coloring.h"
#include "editor/window/script_edit.h"
#include "editor/window/script_file.h"
#include "platform/bstr.h"
#include "platform/clipboard.h"
#include "platform/probe.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "platform/variant.h"

namespace talmic {
namespace {

constexpr UINT kDefaultOpenFlags = tomReadOnly | tomOpenExisting | tomText;
constexpr size_t kLongestPath = 0x8000;
constexpr size_t kUndoSteps = 100;  // as many as a rich edit remembers

template <typename Path>
constexpr const char* kBadPath =
    std::is_same_v<Path, char>      ? "Invalid char pointer (0x%x)\n"
    : std::is_same_v<Path, wchar_t> ? "Invalid wchar_t pointer (0x%x)\n"
                                    : "Invalid VARIANT pointer (0x%x)\n";

// Empty unless the terminator can be reached.
template <typename Char>
std::basic_string_view<Char> ReadableText(const Char* text) {
  const size_t readable = Probe().ReadableBytes(text, kLongestPath * sizeof(Char)) / sizeof(Char);
  const Char* const end = std::find(text, text + readable, Char{});
  return {text, end == text + readable ? text : end};
}

// The path that a message brought, in any of its three forms; empty when it is not readable.
std::wstring PathOf(const char* path) { return AnsiToWide(ReadableText(path)); }
std::wstring PathOf(const wchar_t* path) { return std::wstring(ReadableText(path)); }
std::wstring PathOf(const VARIANT* path) {
  OwnedVariant text;
  if (Probe().ReadableBytes(path, sizeof *path) < sizeof *path) return {};
  if (FAILED(VariantChangeType(&text, const_cast<VARIANT*>(path), 0, VT_BSTR))) return {};
  return std::wstring(BstrView(text.bstrVal));
}

// The text from the first range to the last, with `text` in place of each.
std::wstring WithRangesReplaced(const TextLines& lines, std::span<const TextRange> ranges,
                                std::wstring_view text) {
  std::wstring result;
  int position = ranges.front().start;
  for (const TextRange range : ranges) {
    result.append(lines.Text({position, range.start})).append(text);
    position = range.end;
  }
  return result;
}

}  // namespace

template <typename Path>
HRESULT CScriptEdit::LoadFile(const Path* path, LPARAM flags) {
  const std::wstring name = PathOf(path);
  const bool takesFlags = std::is_same_v<Path, VARIANT>;
  if (name.empty()) return RefuseArgument(kBadPath<Path>, path);
  if (flags && !takesFlags) {
    return RefuseArgument("Reserved flags parameter must be zero (0x%x)\n", flags);
  }

  ScriptFile file;
  const UINT openFlags = LOWORD(flags) ? LOWORD(flags) : kDefaultOpenFlags;
  const HRESULT hr = ReadScriptFile(name, openFlags, HIWORD(flags), m_text.Limit(), file);
  if (FAILED(hr)) return hr;

  ClearAllMarks();
  if (file.rtf.empty()) {
    m_text.Load(file.text);
    OnColorize(tomStory, 0);
  } else {
    m_text.LoadRtf(file.rtf);
    m_staleLines.assign(m_staleLines.size(), false);  // it brought its own colours
  }
  m_text.SetTabStop(m_fTabStop);
  return S_OK;
}
template HRESULT CScriptEdit::LoadFile(const char*, LPARAM);
template HRESULT CScriptEdit::LoadFile(const wchar_t*, LPARAM);
template HRESULT CScriptEdit::LoadFile(const VARIANT*, LPARAM);

template <typename Path>
HRESULT CScriptEdit::SaveFile(const Path* path) {
  const std::wstring name = PathOf(path);
  if (name.empty()) return RefuseArgument(kBadPath<Path>, path);
  m_text.Refresh();
  const HRESULT hr = WriteScriptFile(name, m_text.Lines().Text());
  if (SUCCEEDED(hr)) m_text.Send(EM_SETMODIFY, FALSE);
  return hr;
}
template HRESULT CScriptEdit::SaveFile(const char*);
template HRESULT CScriptEdit::SaveFile(const wchar_t*);
template HRESULT CScriptEdit::SaveFile(const VARIANT*);

void CScriptEdit::NewDocument() {
  ClearAllMarks();
  m_text.Load({});
  m_text.SetTabStop(m_fTabStop);
}

LRESULT CScriptEdit::OnSetText(const char* text) {
  ClearAllMarks();
  m_text.EnableUndo(false);
  const LRESULT result = m_text.SetText(text);
  OnColorize(tomStory, 0);
  m_text.EnableUndo(true);
  return result;
}

void CScriptEdit::OnSetHandle(HLOCAL handle) {
  const auto* text = static_cast<const char*>(LocalLock(handle));
  if (!text) return;
  const OnExit unlock([&] { LocalUnlock(handle); });
  OnSetText(text);
}

HLOCAL CScriptEdit::OnGetHandle() {
  const LONG length = m_text.Send(WM_GETTEXTLENGTH);
  auto* text = static_cast<char*>(LocalAlloc(LPTR, length + 1));
  if (!text) return nullptr;
  if (m_bHandleByGetText) {
    m_text.Send(WM_GETTEXT, length + 1, text);
  } else {
    TEXTRANGEA range{.chrg = {0, length}, .lpstrText = text};
    m_text.Send(EM_GETTEXTRANGE, 0, &range);
  }
  return text;
}

LRESULT CScriptEdit::OnStreamIn(WPARAM format, LPARAM stream) {
  if (format & SFF_SELECTION) {
    ForwardAndRecolorLines(EM_STREAMIN, format, stream);
    return 0;
  }
  ClearMarks(m_Breakpoints);
  m_text.EnableUndo(false);
  const LRESULT result = m_text.StreamIn(format, reinterpret_cast<EDITSTREAM*>(stream));
  m_text.SetTabStop(m_fTabStop);
  OnColorize(tomStory, 0);
  m_text.EnableUndo(true);
  return result;
}

void CScriptEdit::ForwardAndRecolorLines(UINT message, WPARAM wParam, LPARAM lParam) {
  const int start = m_text.Selection().start;
  m_text.Send(message, wParam, lParam);
  ColorizeRange(m_text.Lines().LinesOf({start, m_text.Selection().end}), 0);
}

bool CScriptEdit::ReplaceRanges(std::span<const TextRange> ranges, std::wstring_view text) {
  m_text.Refresh();
  const TextLines& lines = m_text.Lines();
  const TextRange whole{ranges.front().start, ranges.back().end};
  const std::wstring edited = WithRangesReplaced(lines, ranges, text);
  const int length = lines.Length() - (whole.end - whole.start) + edited.size();
  if (m_text.IsReadOnly() || length > m_text.Limit()) return false;

  const auto replace = [this, before = lines.Length()](TextRange range, std::wstring_view with) {
    const int shift = m_text.Lines().Length() - before;
    m_text.Select({range.start + shift, range.end + shift});
    m_text.ReplaceSelection(with);
  };
  if (ranges.size() > kUndoSteps) {
    replace(whole, edited);
  } else {
    for (const TextRange range : ranges) replace(range, text);
  }
  m_text.Send(EM_SCROLLCARET);
  ColorizeRange(lines.LinesOf({whole.start, m_text.Caret()}), 0);
  return true;
}

bool CScriptEdit::OnCopy() {
  m_text.Refresh();
  const std::wstring text = AddLineFeeds(m_text.Lines().Text(m_text.Selection()));
  return !text.empty() && SetClipboardText(m_hWnd, text);
}

void CScriptEdit::OnCut() {
  if (OnCopy() && !m_text.IsReadOnly() && ForwardEdit(WM_CLEAR, 0, 0)) OnTyped(0);
}

void CScriptEdit::OnPaste() {
  const std::wstring text = StripLineFeeds(GetClipboardText(m_hWnd));
  if (text.empty() || m_text.IsReadOnly()) return;
  if (text.find(L'\r') == text.npos) {
    m_text.ReplaceSelection(text);
    OnTyped(0);
    return;
  }

  // The case is put right on the way in, so that one Undo takes the whole paste back. What stands
  // before it on the line tells whether it begins in a string or a comment.
  const int start = m_text.Selection().start;
  const TextLines& lines = m_text.Lines();
  const int firstLine = lines.LineOf(start);
  const std::wstring before(lines.Text({lines.Line(firstLine).start, start}));
  m_text.ReplaceSelection(
      WithProperCase(before + text, m_pTypeComp.Get(), kColorFixNames).substr(before.size()));
  ColorizeRange({firstLine, m_text.CaretLine()}, 0);
}

}  // namespace talmic
