// Entering, finding and forgetting symbols.

#include "core/symbols.h"

#include <algorithm>
#include <atomic>

namespace talmic {
namespace {

constexpr size_t kCharactersPerRecord = 16;
constexpr size_t kExtraRecords = 256;
constexpr size_t kFirstBucketCount = 1024;

// Record 0 is a terminal that no text spells, so its index is free to mark an empty bucket.
constexpr uint16_t kEmptyBucket = 0;

std::atomic<size_t> g_defaultNamePoolSize = SymbolTable::kMaxNamePoolSize;

constexpr wchar_t FoldCase(wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; }

// FNV-1a.
size_t HashName(std::wstring_view text) {
  uint32_t hash = 2166136261u;
  for (const wchar_t c : text) hash = (hash ^ FoldCase(c)) * 16777619u;
  return hash;
}

bool IsSpelledInLetters(std::wstring_view text) { return text[0] >= L'A' && text[0] <= L'Z'; }

}  // namespace

VARTYPE TypeCharToVarType(wchar_t c) {
  switch (c) {
    case L'%':
      return VT_I2;
    case L'&':
      return VT_I4;
    case L'!':
      return VT_R4;
    case L'#':
      return VT_R8;
    case L'$':
      return VT_BSTR;
    default:
      return VT_EMPTY;
  }
}

bool IsSameName(std::wstring_view a, std::wstring_view b) {
  return std::ranges::equal(a, b, {}, FoldCase, FoldCase);
}

void SymbolTable::SetDefaultNamePoolSize(size_t characters) { g_defaultNamePoolSize = characters; }

SymbolTable::SymbolTable() : SymbolTable(g_defaultNamePoolSize) {}

SymbolTable::SymbolTable(size_t namePoolSize)
    : m_recordCapacity(namePoolSize / kCharactersPerRecord + kExtraRecords),
      m_nameRoom(namePoolSize),
      m_buckets(kFirstBucketCount, kEmptyBucket) {
  for (const std::wstring_view text : kTokenTexts) {
    SymbolRecord& terminal = *AddRecord(text.data());
    terminal.kind = static_cast<Token>(terminal.nSelf);
    if (IsSpelledInLetters(text)) FindSymbolSlot(text, false) = terminal.nSelf;
  }
  for (const std::wstring_view name : kControlClassNames) Intern(name, Token::Ident);
  Intern(L"OK", Token::Ident);
  Intern(L"Cancel", Token::Ident);
}

SymbolRecord* SymbolTable::Intern(std::wstring_view text, Token kind) {
  text = text.substr(0, text.find(L'\0'));
  if (m_records.size() * 2 >= m_buckets.size()) GrowBuckets();
  uint16_t& bucket = FindSymbolSlot(text, kind == Token::StringLiteral);
  if (bucket == kEmptyBucket) {
    const wchar_t* name = StoreName(text);
    const SymbolRecord* added = name ? AddRecord(name) : nullptr;
    if (!added) return nullptr;
    bucket = added->nSelf;
  }

  SymbolRecord& record = m_records[bucket];
  if (record.kind != Token::None) return &record;
  if (m_inProcedure && !IsLiteral(kind)) {
    m_locals.push_back(&record);
  } else {
    record.MakeModuleLevel();
  }
  record.kind = kind;
  return &record;
}

SymbolRecord* SymbolTable::Lookup(std::wstring_view name) {
  SymbolRecord& record = m_records[FindSymbolSlot(name, false)];
  return record.kind == Token::None ? nullptr : &record;
}

SymbolRecord* SymbolTable::Find(std::wstring_view name) {
  const uint16_t index = FindSymbolSlot(name, false);
  return index == kEmptyBucket ? nullptr : &m_records[index];
}

bool SymbolTable::Shadow(SymbolRecord& record, Token kind) {
  m_locals.push_back(&record);
  if (record.IsModuleLevel()) {
    SymbolRecord* hidden = AddRecord(record.pszName);
    if (!hidden) return false;
    hidden->kind = record.kind;
    hidden->vType = record.vType;
    hidden->nSlot = record.nSlot;
    record.nIndex = hidden->nSelf;
  }
  record.kind = kind;
  record.vType = VT_EMPTY;
  record.nSlot = 0;
  return true;
}

void SymbolTable::LeaveProcedure() {
  for (SymbolRecord* local : m_locals) {
    if (local->IsModuleLevel()) continue;
    const bool hides = local->HidesModuleLevel();
    const SymbolRecord outer = hides ? m_records[local->nIndex] : SymbolRecord{};
    local->kind = outer.kind;
    local->vType = outer.vType;
    local->nSlot = outer.nSlot;
    if (hides) local->MakeModuleLevel();
  }
  m_locals.clear();
  m_inProcedure = false;
}

// The bucket that holds `text`, or the empty one where it belongs.
uint16_t& SymbolTable::FindSymbolSlot(std::wstring_view text, bool matchCase) {
  const size_t mask = m_buckets.size() - 1;
  for (size_t at = HashName(text) & mask;; at = (at + 1) & mask) {
    uint16_t& bucket = m_buckets[at];
    if (bucket == kEmptyBucket) return bucket;
    const std::wstring_view name = m_records[bucket].pszName;
    if (matchCase ? name == text : IsSameName(name, text)) return bucket;
  }
}

void SymbolTable::GrowBuckets() {
  std::vector<uint16_t> previous(m_buckets.size() * 2, kEmptyBucket);
  previous.swap(m_buckets);
  for (const uint16_t index : previous) {
    if (index != kEmptyBucket) FindSymbolSlot(m_records[index].pszName, true) = index;
  }
}

SymbolRecord* SymbolTable::AddRecord(const wchar_t* name) {
  if (m_records.size() >= m_recordCapacity) return nullptr;
  return &m_records.emplace_back(
      SymbolRecord{.nSelf = static_cast<uint16_t>(m_records.size()), .pszName = name});
}

const wchar_t* SymbolTable::StoreName(std::wstring_view text) {
  if (text.size() >= m_nameRoom) return nullptr;
  wchar_t* name = std::pmr::polymorphic_allocator<wchar_t>(&m_names).allocate(text.size() + 1);
  name[text.copy(name, text.size())] = L'\0';
  m_nameRoom -= text.size() + 1;
  return name;
}

}  // namespace talmic
