// The bytes of a compiled image. The layout is stated once, for an Encoder and a Decoder alike.
// Numbers are little-endian and nothing is aligned.
#include "core/image/format.h"

#include <array>
#include <cstring>
#include <limits>

namespace talmic {
namespace {

constexpr char kMagic[16] = "Verdane Talmic ";
constexpr uint32_t kVersion = 11;

class Encoder {
 public:
  bool Ok() const { return m_bOk; }
  void Require(bool condition) { m_bOk &= condition; }
  void Bytes(const void* data, size_t size) {
    if (size > 0) m_bytes.append(static_cast<const char*>(data), size);
  }
  std::string Finish() { return std::move(m_bytes); }

 private:
  std::string m_bytes;
  bool m_bOk = true;
};

// After its first failure it reads nothing more, so every count is then zero.
class Decoder {
 public:
  explicit Decoder(std::span<const char> bytes) : m_rest(bytes) {}

  bool Ok() const { return m_bOk; }
  void Require(bool condition) { m_bOk &= condition; }
  void Bytes(void* data, size_t size) {
    Require(size <= m_rest.size());
    if (!m_bOk || size == 0) return;
    std::memcpy(data, m_rest.data(), size);
    m_rest = m_rest.subspan(size);
  }

 private:
  std::span<const char> m_rest;
  bool m_bOk = true;
};

void Plain(auto& coder, auto& value) { coder.Bytes(&value, sizeof value); }

// Transfers a count as 16 bits and gives it as the image has it.
size_t Count(auto& coder, size_t count) {
  coder.Require(count <= std::numeric_limits<uint16_t>::max());
  uint16_t stored = count;
  Plain(coder, stored);
  return stored;
}

void Items(auto& coder, auto& items, size_t count) {
  items.resize(count);
  coder.Bytes(items.data(), count * sizeof items[0]);
}

// 16-bit units, after their size in bytes.
void Counted(auto& coder, auto& units) {
  const size_t size = Count(coder, units.size() * sizeof(WORD));
  coder.Require(size % sizeof(WORD) == 0);
  if (coder.Ok()) Items(coder, units, size / sizeof(WORD));
}

void Transfer(auto& coder, RecordImage& record) {
  Counted(coder, record.typeName);
  const size_t members = Count(coder, record.offsets.size());
  Plain(coder, record.nSize);
  Items(coder, record.offsets, members);
}

void Transfer(auto& coder, ArrayImage& array) {
  Items(coder, array.bounds, Count(coder, array.bounds.size()));
  if (!array.bounds.empty()) Plain(coder, array.nElementSize);
}

void Transfer(auto& coder, ProcedureImage& procedure) {
  using enum ProcedureKind;
  Plain(coder, procedure.head);
  const ProcedureKind kind = procedure.head.kind;
  Counted(coder, procedure.name);
  if (kind == Library || kind == Host) Counted(coder, procedure.alias);
  if (kind == Library) Counted(coder, procedure.library);
  if (kind != Member) Items(coder, procedure.parameters, procedure.head.nArguments);
}

void Transfer(auto& coder, DialogImage& dialog) {
  Counted(coder, dialog.dialogTemplate);
  const size_t items = DialogInfo{.dialogTemplate = dialog.dialogTemplate}.ItemCount();
  Plain(coder, dialog.head);
  Items(coder, dialog.controls, items);
  DialogEntry spare{.member = 0};
  Plain(coder, spare);
  Counted(coder, dialog.functionName);
  dialog.controlNames.resize(items);
  for (std::wstring& name : dialog.controlNames) Counted(coder, name);
}

void TransferType(auto& coder, ValueImage& value) {
  const int flagged = value.type | (value.bByRef ? VT_BYREF : 0);
  int16_t stored = value.bLiteral ? -flagged : flagged;
  Plain(coder, stored);
  value.bLiteral = stored < 0;
  value.bByRef = std::abs(stored) & VT_BYREF;
  value.type = std::abs(stored) & ~VT_BYREF;
}

void Transfer(auto& coder, ValueImage& value) {
  Counted(coder, value.name);
  TransferType(coder, value);
  if (value.type & VT_ARRAY) Transfer(coder, value.array);
  if (BaseType(value.type) == VT_BSTR) Plain(coder, value.nFixedLength);
  if (value.HasFields()) return Transfer(coder, value.record);
  if (value.type == kProcedureType) return Transfer(coder, value.procedure);
  if (value.type == kDialogType) return Transfer(coder, value.dialog);

  if (!value.bLiteral || value.type == VT_VARIANT || (value.type & VT_ARRAY)) return;
  if (value.type == VT_BSTR) return Counted(coder, value.text);
  Plain(coder, value.bits);
}

void Transfer(auto& coder, Image& image) {
  auto magic = std::to_array(kMagic);
  Plain(coder, magic);
  uint32_t version = kVersion;
  Plain(coder, version);
  coder.Require(version == kVersion);

  const size_t values = Count(coder, image.values.size());
  for (size_t i = 0; i < values && coder.Ok(); ++i) {
    Transfer(coder, i < image.values.size() ? image.values[i] : image.values.emplace_back());
  }

  const size_t instructions = Count(coder, image.code.size());
  uint32_t codeSize = instructions * sizeof(Instruction);
  Plain(coder, codeSize);
  coder.Require(codeSize == instructions * sizeof(Instruction));
  Items(coder, image.code, instructions);
}

}  // namespace

std::optional<std::string> EncodeImage(Image& image) {
  Encoder encoder;
  Transfer(encoder, image);
  return encoder.Ok() ? std::optional(encoder.Finish()) : std::nullopt;
}

std::optional<Image> DecodeImage(std::span<const char> bytes) {
  Decoder decoder(bytes);
  Image image;
  Transfer(decoder, image);
  return decoder.Ok() ? std::optional(std::move(image)) : std::nullopt;
}

}  // namespace talmic
