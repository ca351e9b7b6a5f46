// User-defined types and the data of their records.
#pragma once

#include <windows.h>

#include <wtypes.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talmic {

struct TypeDesc;

// What a record may not pass, which TypeDesc::AddMember answers with DISP_E_OVERFLOW.
enum class RecordLimit { None, Size, Cells, Depth };

struct TypeMember {
  int nSymbol = 0;  // its name
  VARTYPE type = VT_VARIANT;
  uint16_t nLength = 0;               // of a fixed-length String, which lies in the record itself
  const TypeDesc* pNested = nullptr;  // of a record member

  // Set by TypeDesc::AddMember.
  uint16_t nOffset = 0;
  uint16_t nCellsBefore = 0;  // the cells that the members declared before it take
};

// Fields follow each other without padding, each in OLE Automation's form; all zero is empty.
struct TypeDesc {
  int nSymbol = 0;                  // its name
  std::vector<TypeMember> members;  // in declaration order
  uint16_t nSize = 0;               // of a record's data, in bytes
  uint16_t nCells = 0;              // one for every field, those of nested records included
  uint16_t nDepth = 0;              // of the records nested in it

  // Lays out one more field. DISP_E_UNKNOWNNAME for a type that no field can have,
  // DISP_E_OVERFLOW when the record would pass a limit.
  HRESULT AddMember(TypeMember member);
  // The limit that the field would pass.
  RecordLimit LimitPassedBy(const TypeMember& member) const;
  const TypeMember* FindMember(int symbol) const;

 private:
  struct Extent {
    size_t size;
    size_t cells;
    int depth;
  };
  Extent GrownBy(const TypeMember& member) const;
};

// Whether any field can own a text, an object or an array.
bool OwnsValues(const TypeDesc& type);

// For records of the host's, one after the other from `first`: S_OK when they can be read and
// written whole, with what their fields hold; else what Probe::Variant answers for the first field
// that leads nowhere, or E_INVALIDARG.
HRESULT ProbeRecords(const TypeDesc& type, const void* first, size_t count = 1);

// Releases what the fields own and zeroes the data.
void ClearRecord(const TypeDesc& type, std::byte* data) noexcept;

// Makes `to` a deep copy of `from`, releasing what it held. Throws std::bad_alloc.
void CopyRecord(const TypeDesc& type, std::byte* to, const std::byte* from);

}  // namespace talmic
