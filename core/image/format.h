// The compiled image, version 11, as plain records. Nothing here knows of a Context.
//
// An image has one entry for every slot after the predefined ones, then the instructions. It holds
// no value that a run has left, and no address.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/values/dialog_info.h"
#include "core/values/procedure.h"
#include "core/values/value.h"
#include "core/vm/instruction.h"

namespace talmic {

// The fields' cells are the entries that follow, and these are their offsets: last member first.
struct RecordImage {
  std::wstring typeName;
  uint16_t nSize = 0;
  std::vector<uint16_t> offsets;
};

struct ArrayImage {
  std::vector<SAFEARRAYBOUND> bounds;  // last dimension first; none for a dynamic array
  uint32_t nElementSize = 0;
};

struct ProcedureImage {
  static constexpr uint32_t kByVal = 0x80000000;

  // Stored as it lies. What the last four words mean depends on the kind:
  //               entry              target            extra              address
  //   Undefined   first line
  //   Script      first instruction  Static variables  first local slot   locals
  //   Member      object's slot      DISPID            invoke flags
  struct Head {
    ProcedureKind kind;
    uint32_t reserved1;
    VARTYPE resultType;
    uint16_t nArguments;
    uint16_t nFirstOptional;
    uint16_t reserved2;
    uint32_t reserved3;
    uint32_t entry;
    uint32_t target;
    uint32_t extra;
    uint32_t address;
  } head{};
  static_assert(sizeof(Head) == 36);

  std::wstring name;
  std::wstring alias;
  std::wstring library;
  std::vector<uint32_t> parameters;  // kByVal with the type, or with a script parameter's slot
};

struct DialogImage {
  // Stored as it lies.
  struct Head {
    uint32_t reserved[2];
    uint32_t color;
    uint32_t bEventMode;
    int32_t nDialogFunction;
    uint32_t nEntries;  // the controls, and before them a form's property lines
  } head{};
  static_assert(sizeof(Head) == 24);

  std::vector<WORD> dialogTemplate;
  std::vector<DialogEntry> controls;  // one for each item of the template
  std::wstring functionName;
  std::vector<std::wstring> controlNames;
};

struct ValueImage {
  std::wstring name;
  VARTYPE type = VT_VARIANT;  // VT_NULL for a Variant constant that is Null

  // The value is not the cell's own: it is a record's field, or, among a procedure's locals, one
  // that all activations share.
  bool bByRef = false;

  // A constant or a temporary; it is the instructions that tell which.
  bool bLiteral = false;

  // What the type calls for.
  uint16_t nFixedLength = 0;
  std::wstring text;
  int64_t bits = 0;
  RecordImage record;
  ArrayImage array;
  ProcedureImage procedure;
  DialogImage dialog;

  bool HasFields() const { return BaseType(type) == VT_USERDEFINED; }
  bool IsScriptProcedure() const {
    return type == kProcedureType && procedure.head.kind == ProcedureKind::Script;
  }
};

struct Image {
  std::vector<ValueImage> values;
  std::vector<Instruction> code;
};

// None when a text is too long.
std::optional<std::string> EncodeImage(Image& image);

// None when the version is another or the bytes end too early. Further bytes are ignored. What the
// records say is not looked at: see IsSoundImage.
std::optional<Image> DecodeImage(std::span<const char> bytes);

}  // namespace talmic
