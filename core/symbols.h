// The symbol table: one record for every keyword, name and literal text that a context has met.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory_resource>
#include <string_view>
#include <vector>

#include "core/token.h"

namespace talmic {

// A record's `kind` is the token that the scanner returns for its text, so declaring a name changes
// how it scans from there on.
struct SymbolRecord {
  Token kind = Token::None;  // None: entered but not defined, like a forgotten local
  VARTYPE vType = VT_EMPTY;  // given by a type suffix or a declaration
  // `nSelf` for a module-level name or a literal; 0 for a keyword or a local name; for a local that
  // hides a module-level name, the index at which the hidden record is kept.
  uint16_t nIndex = 0;
  uint16_t nSelf = 0;                // the record's place in the table
  const wchar_t* pszName = nullptr;  // a string literal's text keeps its opening quote
  int nSlot = 0;                     // value slot (for a label, its address); 0 while there is none

  std::wstring_view Unquoted() const { return pszName + (pszName[0] == L'"'); }
  bool IsKeyword() const { return nSelf < kTokenCount; }
  bool IsModuleLevel() const { return nIndex == nSelf; }
  bool HidesModuleLevel() const { return nIndex != 0 && nIndex != nSelf; }
  // Lets a name that was first met inside a procedure outlive it.
  void MakeModuleLevel() { nIndex = nSelf; }
};

// Every table starts with the terminals, each at its own number, followed by these names.
inline constexpr std::array<std::wstring_view, 27> kControlClassNames = {
    L"PictureBox",   L"Label",        L"Frame",        L"CommandButton", L"HScrollBar",
    L"VScrollBar",   L"Timer",        L"DriveListBox", L"DirListBox",    L"FileListBox",
    L"Shape",        L"Image",        L"OKButton",     L"CancelButton",  L"CheckBox",
    L"ComboBox",     L"DropComboBox", L"DropListBox",  L"ListBox",       L"GroupBox",
    L"PushButton",   L"Text",         L"TextBox",      L"ButtonGroup",   L"OptionGroup",
    L"OptionButton", L"Picture"};
inline constexpr int kFirstControlClassSymbol = kTokenCount;
inline constexpr int kOkSymbol = kFirstControlClassSymbol + kControlClassNames.size();
inline constexpr int kCancelSymbol = kOkSymbol + 1;

inline constexpr int kNoSymbol = -1;

// The type that a suffix such as "$" stands for; VT_EMPTY for any other character.
VARTYPE TypeCharToVarType(wchar_t c);

// Whether two texts are one name: the case of the letters A to Z does not count.
bool IsSameName(std::wstring_view a, std::wstring_view b);

// Records and their names never move, and live as long as the table. Its capacity is a limit only:
// memory is taken as the table fills.
class SymbolTable {
 public:
  static constexpr size_t kMaxNamePoolSize = 96 * 1024;

  // The size, in characters, that tables made from now on give their name pool.
  static void SetDefaultNamePoolSize(size_t characters);

  SymbolTable();
  explicit SymbolTable(size_t namePoolSize);
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  int Count() const { return m_records.size(); }
  bool Contains(int index) const { return index >= 0 && index < Count(); }
  SymbolRecord& operator[](int index) { return m_records[index]; }
  const SymbolRecord& operator[](int index) const { return m_records[index]; }
  SymbolRecord& operator[](Token terminal) { return m_records[static_cast<int>(terminal)]; }

  // The record of `text`, made if need be; null when the table is full. It takes `kind` unless it
  // has one already. Only string literals are told apart by case.
  SymbolRecord* Intern(std::wstring_view text, Token kind);

  // The record of a defined name, or null.
  SymbolRecord* Lookup(std::wstring_view name);

  // The same, but a forgotten local is found too.
  SymbolRecord* Find(std::wstring_view name);

  // From here to LeaveProcedure, names that get a kind are local.
  void EnterProcedure() { m_inProcedure = true; }
  bool InProcedure() const { return m_inProcedure; }

  // Gives a name a fresh local meaning of that kind. A module-level meaning is put aside until the
  // procedure ends; false when the table has no room for it.
  [[nodiscard]] bool Shadow(SymbolRecord& record, Token kind);

  // Forgets the local names and brings back the ones they hid.
  void LeaveProcedure();

 private:
  uint16_t& FindSymbolSlot(std::wstring_view text, bool matchCase);
  void GrowBuckets();
  SymbolRecord* AddRecord(const wchar_t* name);
  const wchar_t* StoreName(std::wstring_view text);

  std::deque<SymbolRecord> m_records;
  size_t m_recordCapacity;
  std::pmr::monotonic_buffer_resource m_names;
  size_t m_nameRoom;
  std::vector<uint16_t> m_buckets;  // open addressing over record indexes; at most half full
  std::vector<SymbolRecord*> m_locals;
  bool m_inProcedure = false;
};

}  // namespace talmic
