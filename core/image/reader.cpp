// From an image to a context.
#include <io.h>

#include <algorithm>

#include "core/errors/numbers.h"
#include "core/image/check.h"
#include "core/image/image.h"
#include "core/values/array.h"
#include "platform/file.h"

namespace talmic {
namespace {

bool HaveSameFields(const TypeDesc& left, const TypeDesc& right) {
  return std::ranges::equal(left.members, right.members, [](const auto& a, const auto& b) {
    return a.nSymbol == b.nSymbol && a.type == b.type && a.nLength == b.nLength;
  });
}

// Installs an image that is known to be sound. What can still fail is memory and the symbol table.
class ImageReader {
 public:
  ImageReader(Context& ctx, const Image& image)
      : m_ctx(ctx), m_image(image), m_isWritten(kNoOperand + 1), m_isInProcedure(kNoOperand) {
    for (const Instruction& instruction : image.code) {
      const OperandKinds kinds = OperandKindsOf(instruction.op);
      if (kinds.a == OperandKind::Dest) m_isWritten[instruction.a] = true;
      if (kinds.c == OperandKind::Dest) m_isWritten[instruction.c] = true;
    }
    for (const ValueImage& value : image.values) {
      if (!value.IsScriptProcedure()) continue;
      const ProcedureImage::Head& head = value.procedure.head;
      std::fill_n(m_isInProcedure.begin() + (head.extra - head.target), head.target + head.address,
                  true);
    }
  }

  // A record brings the cells of its fields with it, so the store says which entry is next.
  void AddValues() {
    while (!m_ctx.Failed()) {
      const auto rest =
          std::span(m_image.values).subspan(m_ctx.store.Count() - m_ctx.nFirstUserSlot);
      if (rest.empty()) return;
      if (rest.front().type == kProcedureType) {
        AddProcedure(rest.front().procedure);
      } else if (rest.front().type == kDialogType) {
        AddDialog(rest.front());
      } else {
        AddVariable(rest.front(), rest.front().HasFields() ? &RecordTypeOf(rest) : nullptr);
      }
    }
  }

 private:
  int Intern(const std::wstring& name) {
    const SymbolRecord* symbol = name.empty() ? nullptr : m_ctx.InternSymbol(name, Token::Ident);
    return symbol ? symbol->nSelf : Variable::kUnnamed;
  }

  // Hosts and dialogs find globals and procedures by name.
  void Publish(int slot, Token kind) {
    const int index = m_ctx.store[slot].nSymbol;
    if (index <= 0 || m_ctx.symbols[index].IsKeyword()) return;
    m_ctx.symbols[index].nSlot = slot;
    m_ctx.symbols[index].kind = kind;
  }

  const TypeDesc& RecordTypeOf(std::span<const ValueImage> values) {
    TypeDesc type = *LayOutRecord(values);
    type.nSymbol = Intern(values.front().record.typeName);
    for (size_t i = 0; i < type.members.size(); ++i) {
      type.members[i].nSymbol = Intern(values[type.members.size() - i].name);
    }
    const TypeDesc* known = m_ctx.store.FindTypeDesc(type.nSymbol);
    if (known && HaveSameFields(*known, type)) return *known;
    return m_ctx.store.NewTypeDesc(type.nSymbol) = std::move(type);
  }

  void AddVariable(const ValueImage& value, const TypeDesc* recordType) {
    const int symbol = Intern(value.name);
    const VARTYPE type = value.type == VT_NULL ? VARTYPE{VT_VARIANT} : value.type;
    const int slot = m_ctx.store.AddSlot(type, symbol, value.nFixedLength, recordType);
    Variable& cell = m_ctx.store[slot];
    if (value.bLiteral) return MakeLiteral(cell, value, m_isWritten[slot]);
    if (value.bByRef) cell.role = Role::Shared;
    if (!value.array.bounds.empty()) AddElements(cell, value.array);

    // An image may name every value, and a local must not take a global's name from it.
    const bool isFree = symbol > 0 && m_ctx.symbols[symbol].nSlot == 0;
    if (!m_isInProcedure[slot] || (value.bByRef && isFree)) Publish(slot, Token::Ident);
  }

  void MakeLiteral(Variable& cell, const ValueImage& value, bool isWritten) {
    const bool isConstant = !isWritten && !value.HasFields() && !(value.type & VT_ARRAY);
    cell.role = isConstant ? Role::Constant : Role::Temporary;
    if (!isConstant || value.type == VT_VARIANT || value.type == VT_DISPATCH) return;
    cell.Assign(m_ctx, value.type == VT_BSTR ? Value::Chars(value.text)
                                             : Value::At(value.type, &value.bits));
  }

  void AddElements(Variable& cell, const ArrayImage& image) {
    const std::vector bounds(image.bounds.rbegin(), image.bounds.rend());
    SAFEARRAY* array = nullptr;
    if (m_ctx.Check(CreateArray(cell.GetBaseType(), cell.GetRecordType(), bounds, true, &array))) {
      cell.AdoptArray(m_ctx, cell.GetBaseType(), array);
    }
  }

  void AddProcedure(const ProcedureImage& procedure) {
    const ProcedureImage::Head& head = procedure.head;
    const bool isMember = head.kind == ProcedureKind::Member;
    const int slot = m_ctx.store.AddProcedure(
        procedure.name, isMember ? Variable::kUnnamed : Intern(procedure.name));
    Publish(slot, Token::DeclaredFuncName);

    ProcedureDesc& desc = *m_ctx.store[slot].GetProcedure();
    desc.kind = head.kind;
    desc.resultType = head.resultType;
    desc.nFirstOptional = static_cast<int16_t>(head.nFirstOptional);
    desc.alias = procedure.alias;
    desc.library = procedure.library;
    for (const uint32_t word : procedure.parameters) desc.params.push_back(ParameterOf(head, word));

    if (head.kind == ProcedureKind::Undefined) {
      desc.nFirstLine = head.entry;
    } else if (head.kind == ProcedureKind::Script) {
      desc.nEntry = head.entry;
      desc.nFirstStatic = head.extra - head.target;
      desc.nFirstLocal = head.extra;
      desc.nLocals = head.address;
    } else if (isMember) {
      desc.nObjectSlot = head.entry;
      desc.dispid = head.target;
      desc.wInvokeFlags = head.extra;
    }
  }

  Parameter ParameterOf(const ProcedureImage::Head& head, uint32_t word) const {
    const bool byVal = word & ProcedureImage::kByVal;
    if (head.kind != ProcedureKind::Script) return {static_cast<VARTYPE>(word), byVal};
    const int slot = word & ~ProcedureImage::kByVal;
    return {m_image.values[slot - m_ctx.nFirstUserSlot].type, byVal, slot};
  }

  void AddDialog(const ValueImage& value) {
    const DialogImage& dialog = value.dialog;
    auto info =
        std::make_shared<DialogInfo>(dialog.dialogTemplate, dialog.head.color,
                                     dialog.head.bEventMode != 0, Intern(dialog.functionName));
    info->entries.resize(dialog.head.nEntries - dialog.controls.size());
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
      info->entries.emplace_back(dialog.controls[i]).name = Intern(dialog.controlNames[i]);
    }
    m_ctx.store.AddDialog(std::move(info), Intern(value.name));
  }

  Context& m_ctx;
  const Image& m_image;
  std::vector<bool> m_isWritten;  // both by slot
  std::vector<bool> m_isInProcedure;
};

bool IsFresh(const Context& ctx) {
  return ctx.store.Count() == ctx.nFirstUserSlot && !ctx.program.IsRunning() &&
         ctx.hrCompile != E_SCRIPT_WRONG_STATE;
}

}  // namespace

HRESULT ReadImage(Context& ctx, std::span<const char> bytes) {
  std::optional<Image> image = DecodeImage(bytes);
  if (!image || !IsSoundImage(*image, ctx.nFirstUserSlot)) {
    return ctx.RaiseError(E_SCRIPT_INVALID_IMAGE);
  }
  if (!IsFresh(ctx)) return ctx.RaiseError(E_FAIL);

  ctx.hrCompile = E_SCRIPT_INVALID_IMAGE;  // no source may build on half an image
  ImageReader(ctx, *image).AddValues();
  if (ctx.Failed()) return ctx.Status();
  ctx.hrCompile = S_OK;
  for (Instruction& instruction : image->code) instruction.breakpoint = false;
  ctx.program.SetCode(std::move(image->code));
  ctx.pTypeInfo.Reset();
  ctx.state = ContextState::Compiled;
  return S_OK;
}

HRESULT LoadImageFile(Context& ctx, const std::wstring& path) {
  File file(ctx.bAnsi, path.c_str(), File::kRead);
  if (!file) return HResultFromLastError();
  const long size = _filelength(file.Descriptor());
  if (size < 0) return HResultFromLastError();
  std::vector<char> bytes(size);
  if (file.Read(bytes) != bytes.size()) return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
  return ReadImage(ctx, bytes);
}

}  // namespace talmic
