/*
 * Trims, recases, builds, compares and searches texts. Trimming returns views into the caller's
 * text, which must outlive them, while the functions that change or build a text return a new one.
 * InStr and its shortcut FindDirectly both end in Find, so they agree on every place they report;
 * they differ in how they take their arguments.
 */
#include "runtime/builtins/texts.h"

#include <algorithm>
#include <cwctype>

#include "platform/text.h"

namespace talmic::builtins {
namespace {

constexpr wchar_t kFirstNonAscii = 0x80;

// Moves the ASCII letters from `fromA` on to `toA`, and leaves only the rest to the C library.
std::wstring ChangeCase(std::wstring_view text, wchar_t fromA, wchar_t toA,
                        wint_t (*change)(wint_t)) {
  std::wstring changed(text);
  for (wchar_t& c : changed) {
    if (c >= kFirstNonAscii) {
      c = change(c);
    } else if (c >= fromA && c <= fromA + (L'Z' - L'A')) {
      c += toA - fromA;
    }
  }
  return changed;
}

// The place of `part` in `text` from `start` on, counting from 1; 0 where there is none.
int32_t Find(std::wstring_view text, std::wstring_view part, int32_t start) {
  // `start` must be at least 1, which both callers check first. From 3 on, "an" in "banana" is
  // found at index 3, so the answer is 4. A start past the end finds nothing, and an empty part is
  // found at `start` itself.
  const size_t found = text.find(part, start - 1);
  return found == std::wstring_view::npos ? 0 : found + 1;
}

}  // namespace

std::wstring_view LTrim(std::wstring_view text) {
  // A text of blanks alone gives npos, which substr would answer with an exception; the limit
  // makes it empty.
  return text.substr(std::min(text.find_first_not_of(L' '), text.size()));
}

std::wstring_view RTrim(std::wstring_view text) {
  // For blanks alone, npos + 1 wraps to 0 and the result is empty.
  return text.substr(0, text.find_last_not_of(L' ') + 1);
}

std::wstring_view Trim(std::wstring_view text) { return LTrim(RTrim(text)); }

std::wstring LCase(std::wstring_view text) { return ChangeCase(text, L'A', L'a', std::towlower); }

std::wstring UCase(std::wstring_view text) { return ChangeCase(text, L'a', L'A', std::towupper); }

std::wstring StrReverse(std::wstring_view text) { return {text.rbegin(), text.rend()}; }

std::wstring Space(Count count) { return std::wstring(count, L' '); }

// Only the first character of `text` is repeated; an empty text repeats the NUL character.
std::wstring Repeat(Count count, std::wstring_view text) { return std::wstring(count, Asc(text)); }

std::wstring Str(std::wstring_view number) {
  return Space(number.starts_with(L'-') ? 0 : 1).append(number);
}

int16_t StrComp(std::wstring_view left, std::wstring_view right, int16_t exact) {
  return std::clamp(exact ? left.compare(right) : CompareNoCase(left, right), -1, 1);
}

int32_t InStr(BuiltinCall& call) {
  if (call.args.size() < 2) {
    call.ctx.RaiseRuntimeError(RuntimeError::WrongArgumentCount);
    return 0;
  }
  const bool hasStart = call.args.size() > 2;
  const int32_t start = hasStart ? call.args[0]->ToLong(call.ctx) : 1;
  if (start < 1) call.ctx.RaiseInvalidCall(1);

  const size_t textIndex = hasStart ? 1 : 0;
  Argument<std::wstring_view> text, part;
  // The part is loaded first, so when neither argument converts, it is the part that ends the
  // call.
  if (!LoadArgument(call, textIndex + 1, part) || !LoadArgument(call, textIndex, text)) return 0;
  return Find(text.value, part.value, start);
}

// False declines the call and raises nothing, having no context to raise it on. The result is
// written last, after every check has passed.
bool FindDirectly(Arguments args, Variable& result, BuiltinState&) {
  if (args.size() != 2 && args.size() != 3) return false;
  const bool hasStart = args.size() == 3;
  const FastCell start = *args[0];
  if (hasStart && (!start.IsWhole() || start.Whole() < 1)) return false;
  std::wstring_view text, part;
  return FastCell(*args[hasStart]).GetText(text) && FastCell(*args[hasStart + 1]).GetText(part) &&
         FastCell(result).PutWhole(VT_I4, Find(text, part, hasStart ? start.Whole() : 1));
}

}  // namespace talmic::builtins
