/*
 * Lays out record types and probes, clears and copies the raw bytes of their records. AddMember
 * fixes each field's offset; ForEachOwner later follows those offsets, into nested records too, to
 * reach the fields that hold texts, objects or Variants. Pointers move between records and
 * VARIANTs as plain bits, so every step must leave each with one owner. Nested types are held by
 * pointer and their size is built into the outer layout, so they must outlive it and not grow
 * afterwards.
 */
#include "core/values/record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/values/array.h"
#include "platform/probe.h"
#include "platform/scope.h"

namespace talmic {
namespace {

// This limit and the next fit the uint16_t members of TypeDesc, so AddMember loses nothing when it
// narrows the new totals.
constexpr size_t kMaxRecordSize = 32767;
constexpr size_t kMaxRecordCells = 32767;

// Nested records are walked by recursion.
constexpr int kMaxRecordDepth = 32;

bool CanBeField(const TypeMember& member) {
  if (member.type == VT_USERDEFINED) return member.pNested;
  if (member.type == VT_CY || member.type == VT_UI1 || member.type == VT_ERROR) return false;
  return ElementSize(member.type, nullptr) != 0;
}

size_t FieldSize(const TypeMember& member) {
  // The characters and a terminator: a length of 10 takes 22 bytes.
  if (member.nLength) return (member.nLength + 1) * sizeof(wchar_t);
  return member.pNested ? member.pNested->nSize : ElementSize(member.type, nullptr);
}

// Calls `visit(type, offset)` for every field that can own something.
void ForEachOwner(const TypeDesc& type, size_t offset, const auto& visit) {
  for (const TypeMember& member : type.members) {
    const bool owns = member.type == VT_DISPATCH || member.type == VT_VARIANT ||
                      (member.type == VT_BSTR && member.nLength == 0);
    if (owns) visit(member.type, offset + member.nOffset);
    // Offsets add up on the way down: a text at 4 in a record that lies at 8 is visited at 12.
    if (member.pNested) ForEachOwner(*member.pNested, offset + member.nOffset, visit);
  }
}

// The part of a VARIANT of `type` that a field of that type is the same as.
void* FieldPart(VARIANT& variant, VARTYPE type) {
  return type == VT_VARIANT ? static_cast<void*>(&variant) : &variant.byref;
}

// A VARIANT that holds, but does not own, what the field does.
VARIANT ViewField(VARTYPE type, const std::byte* field) {
  VARIANT view{};
  view.vt = type;
  // Fields have no padding between them and may be unaligned, hence the byte copy.
  std::memcpy(FieldPart(view, type), field, ElementSize(type, nullptr));
  return view;
}

}  // namespace

HRESULT TypeDesc::AddMember(TypeMember member) {
  // FieldSize and GrownBy go by these two members without looking at the type, so leftovers are
  // cleared before anything is measured.
  if (member.type != VT_BSTR) member.nLength = 0;
  if (member.type != VT_USERDEFINED) member.pNested = nullptr;
  if (!CanBeField(member) || member.pNested == this) return DISP_E_UNKNOWNNAME;
  // Nothing has changed yet, so a refused field leaves the type as it was.
  if (LimitPassedBy(member) != RecordLimit::None) return DISP_E_OVERFLOW;

  const Extent grown = GrownBy(member);
  // The old size is the new field's offset: an Integer and then a Double lie at 0 and 2, and the
  // size becomes 10.
  member.nOffset = nSize;
  member.nCellsBefore = nCells;
  members.push_back(member);
  nSize = grown.size;
  nCells = grown.cells;
  nDepth = grown.depth;
  return S_OK;
}

RecordLimit TypeDesc::LimitPassedBy(const TypeMember& member) const {
  const Extent grown = GrownBy(member);
  if (grown.size > kMaxRecordSize) return RecordLimit::Size;
  if (grown.cells > kMaxRecordCells) return RecordLimit::Cells;
  return grown.depth > kMaxRecordDepth ? RecordLimit::Depth : RecordLimit::None;
}

TypeDesc::Extent TypeDesc::GrownBy(const TypeMember& member) const {
  const TypeDesc* nested = member.pNested;
  // A nested record takes one cell for itself besides those of its fields, so one with three cells
  // adds four.
  return {.size = nSize + FieldSize(member),
          .cells = nCells + 1u + (nested ? nested->nCells : 0),
          .depth = std::max<int>(nDepth, nested ? nested->nDepth + 1 : 0)};
}

// The pointer leads into the vector, so a later AddMember may invalidate it.
const TypeMember* TypeDesc::FindMember(int symbol) const {
  const auto found = std::ranges::find(members, symbol, &TypeMember::nSymbol);
  return found == members.end() ? nullptr : &*found;
}

bool OwnsValues(const TypeDesc& type) {
  bool owns = false;
  ForEachOwner(type, 0, [&](VARTYPE, size_t) { owns = true; });
  return owns;
}

HRESULT ProbeRecords(const TypeDesc& type, const void* first, size_t count) {
  const size_t size = ElementSize(VT_USERDEFINED, &type);
  Probe probe;
  // The division rules out a count whose product with the size would wrap round and probe too
  // little memory.
  if (count > SIZE_MAX / size || !probe.CanWrite(first, size * count)) return E_INVALIDARG;
  HRESULT hr = S_OK;
  for (size_t i = 0; i < count && SUCCEEDED(hr); ++i) {
    const std::byte* data = static_cast<const std::byte*>(first) + i * size;
    ForEachOwner(type, 0, [&](VARTYPE fieldType, size_t offset) {
      const VARIANT field = ViewField(fieldType, data + offset);
      // The walk can't be stopped midway, so this test skips the remaining fields and keeps the
      // first failure.
      if (SUCCEEDED(hr)) hr = probe.Variant(field);
    });
  }
  return hr;
}

void ClearRecord(const TypeDesc& type, std::byte* data) noexcept {
  ForEachOwner(type, 0, [&](VARTYPE fieldType, size_t offset) {
    VARIANT old = ViewField(fieldType, data + offset);
    // The field is emptied before its content is released, because releasing an object can run
    // code that reaches this record again.
    std::memset(data + offset, 0, ElementSize(fieldType, nullptr));
    VariantClear(&old);
  });
  std::memset(data, 0, type.nSize);
}

void CopyRecord(const TypeDesc& type, std::byte* to, const std::byte* from) {
  // The copy is made aside and then changes places with the old content, so a failure leaves `to`
  // as it was and no object is released while either record is half written.
  const auto copy = std::make_unique_for_overwrite<std::byte[]>(type.nSize);
  std::memcpy(copy.get(), from, type.nSize);
  ForEachOwner(type, 0, [&](VARTYPE fieldType, size_t offset) {
    // The copied pointers still belong to `from`. They must be gone before the guard below exists,
    // or a failure would release them.
    std::memset(&copy[offset], 0, ElementSize(fieldType, nullptr));
  });
  const OnExit release([&] { ClearRecord(type, copy.get()); });

  ForEachOwner(type, 0, [&](VARTYPE fieldType, size_t offset) {
    VARIANT source = ViewField(fieldType, from + offset);
    VARIANT field{};
    if (FAILED(VariantCopy(&field, &source))) throw std::bad_alloc();
    // Moves ownership into the copy; `field` is a plain VARIANT and isn't cleared.
    std::memcpy(&copy[offset], FieldPart(field, fieldType), ElementSize(fieldType, nullptr));
  });
  // From here the copy holds the old content of `to`, which the guard releases on the way out.
  std::swap_ranges(copy.get(), copy.get() + type.nSize, to);
}

}  // namespace talmic
