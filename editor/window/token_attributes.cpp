// talGetAttributes: the class, spelling and call syntax of a token, for hosts that colour scripts.
#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "core/compiler/token_classifier.h"
#include "core/symbols.h"
#include "editor/window/editor_binders.h"
#include "editor/window/function_info.h"
#include "platform/com/type_library.h"
#include "platform/guard.h"
#include "platform/probe.h"
#include "platform/text.h"
#include "talmic.h"

namespace talmic {
namespace {

struct BuiltinSyntax {
  const char* name;
  const char* syntax;
};

// Hosts see an entry's place in this table, counted from 1.
constexpr BuiltinSyntax kBuiltins[] = {
    {"Beep", "Beep"},
    {"CurDir", "CurDir([Drive])"},
    {"Date", ""},
    {"Now", "Now"},
    {"Close", "Close [[#]Exp [,[#]Exp]...]"},
    {"FPrint", "Print #Exp [Exp [,Exp]...]"},
    {"Write", "Write #Exp, [Exp [,Exp]...]"},
    {"Print", "Print Exp [,Exp]..."},
    {"Time", "Time"},
    {"Chr", "Chr(CharCode As Integer) As String"},
    {"EOF", "EOF(FileNumber As Integer) As Integer"},
    {"LineInput", "Line Input #Exp, Exp"},
    {"LOF", "LOF(FileNumber As Integer) As Long"},
    {"SeekFunc", "Seek(FileNumber As Integer) As Long"},
    {"Input", "Input(Count As Integer, [#]FileNumber) As String"},
    {"SeekStmt", "Seek"},
    {"Space", "Space(Count As Long) As String"},
    {"String", "String(Count As Long, Character) As String"},
    {"InStr", "InStr([Start,] String, Sought) As Long"},
    {"DDETerminate", "DDETerminate Channel"},
    {"DDEExecute", "DDEExecute Channel, Command"},
    {"AppActivate", "AppActivate Window"},
    {"Asc", "Asc(String) As Integer"},
    {"ChDir", "ChDir Path"},
    {"ChDrive", "ChDrive Drive"},
    {"CreateObject", "CreateObject(Class) As Object"},
    {"DlgControlID", "DlgControlID(Name) As Integer"},
    {"FileLen", "FileLen(Path) As Long"},
    {"Kill", "Kill Path"},
    {"MkDir", "MkDir Path"},
    {"RmDir", "RmDir Path"},
    {"Val", "Val(String) As Double"},
    {"UCase", "UCase(String) As String"},
    {"LCase", "LCase(String) As String"},
    {"LTrim", "LTrim(String) As String"},
    {"RTrim", "RTrim(String) As String"},
    {"Trim", "Trim(String) As String"},
    {"DDEInitiate", "DDEInitiate(Application, Topic)"},
    {"FileCopy", "FileCopy Source, Destination"},
    {"GetObject", "GetObject(Path[, Class]) As Object"},
    {"StrComp", "StrComp(String1, String2[, Compare]) As Integer"},
    {"eName", "Name"},
    {"InputBox", "InputBox(Prompt [, Title [, Default [, XPos, YPos]]]"},
    {"SendKeys", "SendKeys Keys[, Wait]"},
    {"Shell", "Shell(Command[, WindowStyle]) As Long"},
    {"MsgBox", "MsgBox Prompt, [Buttons[, Title]]"},
    {"Left", "Left(String, Length As Long)"},
    {"Right", "Right(String, Length As Long)"},
    {"Mid", "Mid(String, Start As Long[, Length])"},
    {"Open", "Open Exp [For (Input|Output)] As [#]Exp"},
    {"Abs", "Abs(Number) As Double"},
    {"Day", "Day(Date) As Integer"},
    {"Erase", "Erase Array"},
    {"Hour", "Hour(Date) As Integer"},
    {"IsArray", "IsArray(Exp) As Boolean"},
    {"IsDate", "IsDate(Exp) As Boolean"},
    {"IsEmpty", "IsEmpty(Exp) As Boolean"},
    {"IsNull", "IsNull(Exp) As Boolean"},
    {"IsNumeric", "IsNumeric(Exp) As Boolean"},
    {"IsObject", "IsObject(Exp) As Boolean"},
    {"Len", "Len(Exp) As Long"},
    {"Minute", "Minute(Date) As Integer"},
    {"Month", "Month(Date) As Integer"},
    {"Second", "Second(Date) As Integer"},
    {"VarType", "VarType(Exp) As Integer"},
    {"Year", "Year(Date) As Integer"},
    {"LBound", "LBound(Array[, Dimension]) As Long"},
    {"UBound", "UBound(Array[, Dimension]) As Long"},
    {"DlgText", "DlgText(Control[, Text]) As String"},
    {"Format", "Format(Exp[, Format]) As String"},
    {"DlgEnable", "DlgEnable(Control[, State]) As Integer"},
    {"DlgVisible", "DlgVisible(Control[, State]) As Integer"},
    {"Atn", "Atn(Number As Double) As Double"},
    {"CSng", "CSng(Number As Double) As Double"},
    {"CDbl", "CDbl(Number As Double) As Double"},
    {"CInt", "CInt(Number As Double) As Double"},
    {"CLng", "CLng(Number As Double) As Double"},
    {"CStr", "CStr(Number As Double) As Double"},
    {"Cos", "Cos(Number As Double) As Double"},
    {"Exp", "Exp(Number As Double) As Double"},
    {"Fix", "Fix(Number As Double) As Double"},
    {"Hex", "Hex(Number As Double) As Double"},
    {"Int", "Int(Number As Double) As Double"},
    {"Log", "Log(Number As Double) As Double"},
    {"Oct", "Oct(Number As Double) As Double"},
    {"Rnd", "Rnd(Number As Double) As Double"},
    {"Sin", "Sin(Number As Double) As Double"},
    {"Sqr", "Sqr(Number As Double) As Double"},
    {"Str", "Str(Number As Double) As Double"},
    {"Tan", "Tan(Number As Double) As Double"},
    {"Dialog", "Dialog DialogVariable"},
};

constexpr const char* kTokenNames[] = {
#define X(name, text) text,
    TALMIC_TOKENS(X)
#undef X
};

constexpr size_t kMaxNameLength = 49;
constexpr size_t kMaxSyntaxLength = 239;
constexpr size_t kMaxTokenLength = std::numeric_limits<WORD>::max();

struct Attributes {
  ColorClass colorClass = ColorClass::Other;
  size_t length = 1;
  const char* name = nullptr;
  DWORD index = 0;
  const char* syntax = nullptr;
};

// The texts that are handed out stay here until the thread's next call.
thread_local std::array<char, kMaxNameLength + 1> t_name;
thread_local std::array<char, kMaxSyntaxLength + 1> t_syntax;

template <size_t size>
const char* Keep(std::array<char, size>& buffer, std::string_view text) {
  buffer[text.copy(buffer.data(), size - 1)] = '\0';
  return buffer.data();
}

// The first line and its break, one character for each byte: token lengths count bytes.
std::wstring FirstLine(const char* text, size_t length) {
  std::wstring line;
  while (line.size() < length) {
    const bool afterReturn = line.ends_with(L'\r');
    const char c = text[line.size()];
    line += static_cast<unsigned char>(c);
    if (afterReturn || c == '\n' || c == '\0') break;
  }
  return line;
}

bool DescribeBuiltin(std::wstring_view name, Attributes& found) {
  const auto builtin = std::ranges::find_if(kBuiltins, [&](const BuiltinSyntax& entry) {
    return std::string_view(entry.name).size() == name.size() &&
           IsSameName(AnsiToWide(entry.name), name);
  });
  if (builtin == std::end(kBuiltins)) return false;
  found.name = builtin->name;
  found.index = builtin - std::begin(kBuiltins) + 1;
  found.syntax = builtin->syntax;
  return true;
}

bool DescribeFromTypeInfo(std::wstring_view name, Attributes& found) {
  ITypeComp* const binders[] = {g_pGlobalObjTypeComp, g_pEditorLibraryComp, g_pEditorDispatchComp};
  for (ITypeComp* binder : binders) {
    const std::string tip = WideToAnsi(BuildCallTipText(binder, name));
    if (tip.empty()) continue;
    found.syntax = Keep(t_syntax, tip);
    if (found.length <= kMaxNameLength) found.name = Keep(t_name, tip.substr(0, found.length));
    return true;
  }
  return false;
}

Attributes Describe(const ColorToken& token, const char* text, size_t length) {
  if (token.keyword == Token::Rem) return {ColorClass::Comment, length};
  if (token.colorClass == ColorClass::Comment) return {ColorClass::Comment, token.length};
  if (token.colorClass == ColorClass::Keyword) {
    return {token.keyword == Token::As ? ColorClass::As : ColorClass::Keyword, token.length,
            kTokenNames[static_cast<size_t>(token.keyword)], static_cast<DWORD>(token.keyword)};
  }
  Attributes found{.length = token.length};
  if (!token.isName) return found;
  const std::wstring name = AnsiToWide({text, token.length});
  if (DescribeBuiltin(name, found) || DescribeFromTypeInfo(name, found)) {
    found.colorClass = ColorClass::Function;
  }
  return found;
}

}  // namespace
}  // namespace talmic

HRESULT WINAPI talGetAttributes(const char* text, int length, WORD* tokenClass, WORD* tokenLength,
                                const char** name, DWORD* index, const char** syntax) {
  using namespace talmic;
  const size_t usable = std::min<size_t>(std::max(length, 0), kMaxTokenLength);
  const Probes probes = {length > 0 && Probe().CanRead(text, usable) ? S_OK : E_INVALIDARG,
                         Out(tokenClass),
                         Out(tokenLength),
                         Out(name),
                         OptionalOut(index),
                         OptionalOut(syntax)};
  if (const HRESULT hr = FirstFailure(probes); FAILED(hr)) return hr;
  return Guarded([&] {
    const ColorToken token = ScanColorToken(FirstLine(text, usable));
    const Attributes found = Describe(token, text, usable);
    *tokenClass = static_cast<WORD>(found.colorClass);
    *tokenLength = found.length;
    *name = found.name;
    if (index) *index = found.index;
    if (syntax) *syntax = found.syntax;
    return token.isValid ? S_OK : E_SCRIPT_SYNTAX;
  });
}
