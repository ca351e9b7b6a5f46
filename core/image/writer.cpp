// From a context to its image.
#include <algorithm>

#include "core/errors/numbers.h"
#include "core/image/format.h"
#include "core/image/image.h"
#include "core/values/array.h"
#include "platform/file.h"
#include "platform/scope.h"

namespace talmic {
namespace {

// The size reported to hosts allows this much more for each record variable.
constexpr size_t kRecordAllowance = 198;

class ImageWriter {
 public:
  explicit ImageWriter(Context& ctx) : m_ctx(ctx), m_isLocal(ctx.store.Count()) {
    for (int slot = ctx.nFirstUserSlot; slot < ctx.store.Count(); ++slot) {
      const ProcedureDesc* desc = ctx.store[slot].GetProcedure();
      if (!desc) continue;
      // A load that failed may have left a procedure without its locals.
      const int end = std::min(desc->nFirstLocal + desc->nLocals, ctx.store.Count());
      for (int local = desc->nFirstLocal; local < end; ++local) m_isLocal[local] = true;
    }
  }

  Image Describe() {
    Image image;
    for (int slot = m_ctx.nFirstUserSlot; slot < m_ctx.store.Count(); ++slot) {
      image.values.push_back(DescribeValue(slot));
    }
    for (Instruction instruction : m_ctx.program.Code()) {
      // Its name is a symbol index, which means nothing in another context.
      if (instruction.op == OP_PUSH_NAMED) Refuse(L"a named argument", instruction.line);
      if (instruction.op == OP_CALL) CountMemberArguments(instruction, image);
      instruction.breakpoint = false;
      image.code.push_back(instruction);
    }
    // Only the order of the code tells the loader more than the low bits of a piece.
    if (!std::ranges::equal(WholePieces(image.code), m_ctx.program.Pieces())) {
      Refuse(L"255 pieces in a row without code");
    }
    return image;
  }

  HRESULT Refuse(const std::wstring& what, int line = 0) {
    const ScopedValue position(m_ctx.nLine, line);
    return m_ctx.RaiseError(E_SCRIPT_CANNOT_COMPLETE,
                            (L"Compiled code cannot hold " + what).c_str());
  }

 private:
  // Each use of a member is a procedure of its own, so its one call says how many it takes.
  void CountMemberArguments(const Instruction& call, Image& image) const {
    const size_t index = call.a - m_ctx.nFirstUserSlot;
    if (index >= image.values.size()) return;
    ProcedureImage::Head& head = image.values[index].procedure.head;
    if (head.kind == ProcedureKind::Member) head.nArguments = call.b;
  }

  std::wstring NameOf(int symbol) const {
    return std::wstring(
        symbol > 0 && m_ctx.symbols.Contains(symbol) ? m_ctx.symbols[symbol].Unquoted() : L"");
  }

  bool IsNamedInImage(int slot) const {
    const Variable& cell = m_ctx.store[slot];
    if (cell.nSymbol <= 0 || cell.GetProcedure() || cell.role >= Role::Temporary) return false;
    return m_ctx.symbols[cell.nSymbol].nSlot == slot || cell.FieldOwner() ||
           m_ctx.HasOption(TAL_OPTION_NAME_ALL_VALUES);
  }

  bool IsByRef(int slot) const {
    const Variable& cell = m_ctx.store[slot];
    if (cell.GetProcedure() || cell.GetDialog()) return false;
    if (cell.FieldOwner()) return cell.GetFixedLength() == 0;
    return cell.role == Role::Shared && m_isLocal[slot];
  }

  ValueImage DescribeValue(int slot) {
    const Variable& cell = m_ctx.store[slot];
    ValueImage value{.name = NameOf(IsNamedInImage(slot) ? cell.nSymbol : kNoSymbol),
                     .type = cell.GetType(),
                     .bByRef = IsByRef(slot),
                     .bLiteral = cell.role >= Role::Temporary && !cell.FieldOwner(),
                     .nFixedLength = cell.GetFixedLength()};
    if (cell.role == Role::Constant) DescribeConstant(cell.Read(), value);
    if (value.type & VT_ARRAY) value.array = DescribeArray(cell.GetArray());
    if (value.HasFields()) value.record = DescribeRecord(cell.GetRecordType());
    if (cell.GetProcedure()) value.procedure = DescribeProcedure(*cell.GetProcedure());
    if (cell.GetDialog()) value.dialog = DescribeDialog(*cell.GetDialog());
    return value;
  }

  void DescribeConstant(const Value& constant, ValueImage& value) {
    if (value.type == VT_VARIANT) {
      if (constant.type == VT_NULL) value.type = VT_NULL;
    } else if (value.type == VT_BSTR) {
      value.text = constant.View();
    } else if (value.type != VT_DISPATCH) {
      constant.StoreAt(m_ctx, value.type, &value.bits);
    }
  }

  // The bounds that a ReDim gave are a run's, not the script's.
  static ArrayImage DescribeArray(const SAFEARRAY* array) {
    if (!IsFixedArray(array)) return {};
    const SAFEARRAYBOUND* bounds = array->rgsabound;
    return {{bounds, bounds + array->cDims}, array->cbElements};
  }

  RecordImage DescribeRecord(const TypeDesc* type) {
    if (!type) return {};
    if (type->nDepth > 0) Refuse(L"a record inside a record");
    RecordImage record{NameOf(type->nSymbol), type->nSize};
    for (const TypeMember& member : type->members) record.offsets.push_back(member.nOffset);
    std::ranges::reverse(record.offsets);
    return record;
  }

  static ProcedureImage DescribeProcedure(const ProcedureDesc& desc) {
    ProcedureImage procedure{.head = {.kind = desc.kind,
                                      .resultType = desc.resultType,
                                      .nArguments = static_cast<uint16_t>(desc.params.size()),
                                      .nFirstOptional = static_cast<uint16_t>(desc.nFirstOptional)},
                             .name = desc.name,
                             .alias = desc.GetAliasOrName(),
                             .library = desc.library};
    for (const Parameter& parameter : desc.params) {
      const uint32_t word = desc.kind == ProcedureKind::Script ? parameter.nSlot : parameter.type;
      procedure.parameters.push_back(word | (parameter.bByVal ? ProcedureImage::kByVal : 0));
    }

    ProcedureImage::Head& head = procedure.head;
    if (desc.kind == ProcedureKind::Undefined) {
      head.entry = desc.nFirstLine;
    } else if (desc.kind == ProcedureKind::Script) {
      head.entry = desc.nEntry;
      head.target = desc.nFirstLocal - desc.nFirstStatic;
      head.extra = desc.nFirstLocal;
      head.address = desc.nLocals;
    } else if (desc.kind == ProcedureKind::Member) {
      head.entry = desc.nObjectSlot;
      head.target = desc.dispidSource ? DISPID_UNKNOWN : desc.dispid;
      head.extra = desc.wInvokeFlags;
    }
    return procedure;
  }

  DialogImage DescribeDialog(const DialogInfo& info) const {
    DialogImage dialog{.head = {.color = info.color,
                                .bEventMode = info.bEventMode,
                                .nDialogFunction = info.nDialogFunction,
                                .nEntries = info.entries.size()},
                       .dialogTemplate = info.dialogTemplate,
                       .controls = {info.entries.end() - info.ItemCount(), info.entries.end()},
                       .functionName = NameOf(info.nDialogFunction)};
    for (const DialogEntry& entry : dialog.controls) {
      dialog.controlNames.push_back(NameOf(entry.name));
    }
    return dialog;
  }

  Context& m_ctx;
  std::vector<bool> m_isLocal;  // by slot
};

struct WrittenImage {
  std::string bytes;
  size_t nReportedSize = 0;
};

HRESULT MakeImage(Context& ctx, WrittenImage& written) {
  ImageWriter writer(ctx);
  Image image = writer.Describe();
  if (ctx.Failed()) return ctx.Status();
  std::optional<std::string> bytes = EncodeImage(image);
  if (!bytes) return writer.Refuse(L"a text of more than 32,767 characters");

  const size_t records = std::ranges::count(image.values, VT_USERDEFINED, &ValueImage::type);
  written.nReportedSize = bytes->size() + records * kRecordAllowance;
  written.bytes = std::move(*bytes);
  return S_OK;
}

}  // namespace

HRESULT GetImageSize(Context& ctx, DWORD& size) {
  WrittenImage written;
  const HRESULT hr = MakeImage(ctx, written);
  size = written.nReportedSize;
  return hr;
}

HRESULT WriteImage(Context& ctx, std::span<char> buffer) {
  WrittenImage written;
  if (const HRESULT hr = MakeImage(ctx, written); FAILED(hr)) return hr;
  if (written.bytes.size() > buffer.size()) return E_SCRIPT_LIMIT;
  std::ranges::copy(written.bytes, buffer.begin());
  return S_OK;
}

HRESULT SaveImage(Context& ctx, const std::wstring& path) {
  WrittenImage written;
  if (const HRESULT hr = MakeImage(ctx, written); FAILED(hr)) return hr;
  written.bytes.resize(written.nReportedSize);
  File file(ctx.bAnsi, path.c_str(), File::kOverwrite);
  if (!file) return HResultFromLastError();
  return file.Write(written.bytes) ? S_OK : E_FAIL;
}

}  // namespace talmic
