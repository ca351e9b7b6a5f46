// The fast loop's steps on texts. Like the loop's own, each changes nothing where it misses.

#include "core/vm/fast_texts.h"

#include <new>
#include <string_view>

#include "core/values/simple_values.h"
#include "core/values/string.h"
#include "core/vm/fast_elements.h"
#include "core/vm/operators.h"
#include "platform/bstr.h"
#include "platform/text.h"

namespace talmic {
namespace {

// Where the String or Variant element that the step names lies, with its type; null for any other
// array. Elements of fixed-length Strings get their padding on the general path.
[[gnu::always_inline]] inline void* LocateTextual(const Step& step, Variable* frame, FastCell array,
                                                  FastCell first, VARTYPE& type) {
  const SAFEARRAY* shape = array.OwnArray();
  type = BaseType(array.Type());
  const size_t size = type == VT_BSTR ? sizeof(BSTR) : type == VT_VARIANT ? sizeof(VARIANT) : 0;
  if (!shape || !size || shape->cbElements != size || array.Cell().GetFixedLength()) return nullptr;
  return ElementOf(step, frame, array, first);
}

// The text that a String element holds, or a Variant element that holds one.
bool ElementText(VARTYPE type, const void* element, std::wstring_view& text) {
  if (type == VT_BSTR) return text = BstrView(*static_cast<const BSTR*>(element)), true;
  const auto* variant = static_cast<const VARIANT*>(element);
  return variant->vt == VT_BSTR && (text = BstrView(variant->bstrVal), true);
}

// The text of an element into a String or Variant cell: the one copy that the cell needs, into a
// buffer that it may already have. A miss, with the cell unchanged, where memory runs out.
bool LoadText(const Step& step, Variable* frame, FastCell array, FastCell first, FastCell d) {
  VARTYPE type;
  std::wstring_view text;
  const void* element = LocateTextual(step, frame, array, first, type);
  if (!element || !ElementText(type, element, text)) return false;
  try {
    return d.PutText(text);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// A text into a String element, or a Variant element that holds a text or a simple value, which is
// all that it gives up. A text of the same length is written over the old one, which only the
// element owns; any other takes a new BSTR.
bool StoreText(const Step& step, Variable* frame, FastCell array, FastCell first, FastCell value) {
  VARTYPE type;
  std::wstring_view text;
  void* element = LocateTextual(step, frame, array, first, type);
  if (!element || !value.GetText(text)) return false;
  auto* variant = static_cast<VARIANT*>(element);
  if (type == VT_VARIANT && variant->vt != VT_BSTR && !IsSimpleType(variant->vt)) return false;
  BSTR& slot = type == VT_BSTR ? *static_cast<BSTR*>(element) : variant->bstrVal;
  const bool holdsText = type == VT_BSTR || variant->vt == VT_BSTR;
  // The length lies in front of the characters, which is where the call would read it.
  if (holdsText && slot &&
      reinterpret_cast<const UINT*>(slot)[-1] == text.size() * sizeof(wchar_t)) {
    MoveCharacters(slot, text);
    return true;
  }
  const BSTR copy = SysAllocStringLen(text.data(), text.size());
  if (!copy) return false;
  if (holdsText) SysFreeString(slot);
  if (type == VT_VARIANT) variant->vt = VT_BSTR;
  slot = copy;
  return true;
}

bool IsComparison(Shortcut shortcut) {
  return shortcut >= Shortcut::Compare && shortcut <= Shortcut::CompareOrElseJump;
}

// Where a comparison of two texts leads, given the order of its a to its b; null for a miss.
[[gnu::always_inline]] inline const Step* CompareTexts(const Step& step, std::wstring_view left,
                                                       std::wstring_view right, FastCell d) {
  // Texts of different lengths are unequal, and = and <> need to know no more.
  const bool equality = !(step.orders & kLess) == !(step.orders & kGreater);
  const Order order =
      equality && left.size() != right.size() ? kLess : OrderOf(CompareNoCase(left, right), 0);
  const bool holds = step.orders & order;
  switch (step.shortcut) {
    case Shortcut::Compare:
      return d.PutWhole(VT_BOOL, -holds) ? step.pNext : nullptr;
    case Shortcut::CompareAndJump:
      return holds ? step.pNext : step.pTarget;
    case Shortcut::CompareAndAlsoJump:
      if (!d.IsWholeOrBoolean()) return nullptr;
      return holds && d.Whole() != 0 ? step.pNext : step.pTarget;
    default:  // CompareOrElseJump
      if (!d.IsWholeOrBoolean()) return nullptr;
      return holds || d.Whole() != 0 ? step.pNext : step.pTarget;
  }
}

// Runs the comparison that alone reads the element that the load names, with the element where it
// lies; null where either is not a text, or the comparison is left to the general path.
const Step* CompareElement(const Step& load, Variable* frame, FastCell array, FastCell first,
                           FastCell loaded) {
  const Step& compare = *load.pNext;
  if (!IsComparison(compare.shortcut)) return nullptr;
  VARTYPE type;
  std::wstring_view element, other;
  const void* at = LocateTextual(load, frame, array, first, type);
  if (!at || !ElementText(type, at, element)) return nullptr;
  const bool leads = &compare.a.In(frame) == &loaded.Cell();
  if (!leads && &compare.b.In(frame) != &loaded.Cell()) return nullptr;
  FastCell operand = (leads ? compare.b : compare.a).In(frame);
  FastCell d = compare.d.In(frame);
  operand.Resolve();
  d.Resolve();
  if (!operand.GetText(other)) return nullptr;
  return leads ? CompareTexts(compare, element, other, d)
               : CompareTexts(compare, other, element, d);
}

// One step on texts, as StepOnTexts says.
[[gnu::always_inline]] inline const Step* StepOnce(const Step& step, Variable* frame, FastCell a,
                                                   FastCell b, FastCell d) {
  std::wstring_view left, right;
  switch (step.shortcut) {
    case Shortcut::LoadElement:
      if (step.bFeedsComparison) {
        if (const Step* next = CompareElement(step, frame, a, b, d)) return next;
      }
      return LoadText(step, frame, a, b, d) ? step.pNext : nullptr;
    case Shortcut::StoreElement:
      return StoreText(step, frame, a, b, d) ? step.pNext : nullptr;
    case Shortcut::Compare:
    case Shortcut::CompareAndJump:
    case Shortcut::CompareAndAlsoJump:
    case Shortcut::CompareOrElseJump:
      return a.GetText(left) && b.GetText(right) ? CompareTexts(step, left, right, d) : nullptr;
    default:
      return nullptr;
  }
}

// A comparison of cells of their own that leads only forward, which the loop, having nothing to
// poll there, may leave to whoever ran the step before it.
bool ComparesOnward(const Step& step) {
  return IsComparison(step.shortcut) && !step.bIndirect && step.pNext > &step &&
         (!step.pTarget || step.pTarget > &step);
}

}  // namespace

// The comparisons of texts that follow, such as the tests of a Select Case, are taken here too,
// for the loop would only miss each in turn and come back.
[[gnu::noinline]] const Step* StepOnTexts(const Step& step, Variable* frame, FastCell a, FastCell b,
                                          FastCell d) {
  const Step* next = StepOnce(step, frame, a, b, d);
  while (next > &step && ComparesOnward(*next)) {
    const Step& compare = *next;
    std::wstring_view left, right;
    if (!FastCell(compare.a.In(frame)).GetText(left)) break;
    if (!FastCell(compare.b.In(frame)).GetText(right)) break;
    const Step* after = CompareTexts(compare, left, right, compare.d.In(frame));
    if (!after) break;
    next = after;
  }
  return next;
}

}  // namespace talmic
