// The terminals of the language: keywords, operators and the classes of names and literals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace talmic {

// X(enumerator, text). Hosts see the numbers, so the order is fixed. A text that starts with "<" or
// "{" and goes on in letters names a class of tokens, which no keyword spells.
// clang-format off
#define TALMIC_TOKENS(X)                                                                           \
  X(None, "<error") X(Identifier, "<identifier") X(Ident, "<ident") X(Hex, "<hex")                 \
  X(IntegerLiteral, "<integer") X(RealLiteral, "<real") X(StringLiteral, "<string")                \
  X(Dot, "<dot") X(Sharp, "<sharp") X(CloseParen, ")") X(Eol, "<eol") X(Comma, ",") X(Colon, ":")  \
  X(ColonEqual, ":=") X(Close, "Close") X(Date, "Date") X(Dialog, "Dialog") X(Get, "Get")          \
  X(Input, "Input") X(Left, "Left") X(Name, "Name") X(Open, "Open") X(Print, "Print")              \
  X(Put, "Put") X(ReDim, "ReDim") X(Seek, "Seek") X(String, "String") X(Write, "Write")            \
  X(As, "As") X(ByRef, "ByRef") X(ByVal, "ByVal") X(End, "End") X(GoSub, "GoSub") X(GoTo, "GoTo")  \
  X(Not, "Not") X(Object, "Object") X(Optional, "Optional") X(Rem, "Rem") X(Resume, "Resume")      \
  X(VB, "VB") X(Imp, "Imp") X(Eqv, "Eqv") X(Xor, "Xor") X(Or, "Or") X(And, "And") X(Equal, "=")    \
  X(NotEqual, "<>") X(Less, "<") X(Greater, ">") X(LessEqual, "<=") X(GreaterEqual, ">=")          \
  X(Is, "Is") X(Ampersand, "&") X(Plus, "+") X(Minus, "-") X(Mod, "Mod") X(Star, "*")              \
  X(Slash, "/") X(Caret, "^") X(OpenParen, "(") X(Eof, "<eof") X(Version, "VERSION")               \
  X(EndStmt, "{EndStmt") X(Attribute, "Attribute") X(Sub, "Sub") X(Function, "Function")           \
  X(Global, "Global") X(Const, "Const") X(Type, "Type") X(Option, "Option") X(Base, "Base")        \
  X(Explicit, "Explicit") X(BeginProperty, "BeginProperty") X(Clsid, "<clsid")                     \
  X(EndProperty, "EndProperty") X(Begin, "Begin") X(WithDot, "<withdot") X(Public, "Public")       \
  X(Private, "Private") X(Qualifier, "{Qualifier") X(If, "If") X(Then, "Then") X(Else, "Else")     \
  X(Call, "Call") X(Do, "Do") X(Until, "Until") X(Loop, "Loop") X(While, "While") X(Set, "Set")    \
  X(DeclaredLabelName, "{DeclaredLabelName") X(Let, "Let") X(Line, "Line") X(On, "On")             \
  X(Error, "Error") X(Next, "Next") X(For, "For") X(Access, "Access") X(Return, "Return")          \
  X(Stop, "Stop") X(Wend, "Wend") X(With, "With") X(DeclaredFuncName, "{DeclaredFuncName")         \
  X(Caption, "Caption") X(Output, "Output") X(Append, "Append") X(Binary, "Binary")                \
  X(Read, "Read") X(Semicolon, ";") X(RightParen, "{RightParen")                                   \
  X(DeclaredArrayName, "{DeclaredArrayName") X(Declare, "Declare") X(Lib, "Lib")                   \
  X(Alias, "Alias") X(Dim, "Dim") X(Static, "Static") X(To, "To") X(Preserve, "Preserve")          \
  X(Each, "Each") X(In, "In") X(DeclaredObjName, "{DeclaredObjName") X(Step, "Step")               \
  X(ElseIf, "ELSEIF") X(Select, "Select") X(Case, "Case")                                          \
  X(DeclaredTypeName, "{DeclaredTypeName") X(DeclaredDlgTypeName, "{DeclaredDlgTypeName")          \
  X(New, "New") X(Nothing, "Nothing") X(DeclaredConstName, "{DeclaredConstName") X(True, "True")   \
  X(False, "False") X(Exit, "Exit") X(Integer, "Integer") X(Long, "Long") X(Single, "Single")      \
  X(Double, "Double") X(Currency, "Currency") X(Boolean, "Boolean") X(Variant, "Variant")          \
  X(Byte, "Byte") X(Any, "Any")
// clang-format on

// What the scanner makes of a text. A name is an Ident (an Identifier when it was first written
// with a type suffix) until a declaration turns it into one of the Declared...Name tokens.
enum class Token : uint8_t {
#define X(name, text) name,
  TALMIC_TOKENS(X)
#undef X
};

inline constexpr std::wstring_view kTokenTexts[] = {
#define X(name, text) L"" text,
    TALMIC_TOKENS(X)
#undef X
};

inline constexpr int kTokenCount = std::size(kTokenTexts);
static_assert(kTokenCount == 141 && static_cast<int>(Token::DeclaredFuncName) == 101);

// The token's canonical spelling; it ends in a NUL.
constexpr std::wstring_view TokenText(Token token) {
  return kTokenTexts[static_cast<size_t>(token)];
}

constexpr bool IsLiteral(Token token) {
  return token >= Token::Hex && token <= Token::StringLiteral;
}

}  // namespace talmic
