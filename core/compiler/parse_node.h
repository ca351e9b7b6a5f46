// The parse tree. grammar.y shows which children each kind of node has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/symbols.h"

namespace talmic {

// clang-format off
enum class NodeKind : uint8_t {
  // Declarations and definitions.
  Arg, Base, ComboBox, CtrlLeft, CtrlProp, Declare, DeclVarList, DefArrayName, DefControl, DefIdent,
  DefineArea, DefName, DefTypeName, DialogDef, Explicit, FormProp, FuncName, Function, GDim,
  GetProperty, ItemRef, NamedParam, ObjectRef, OkButton, OptionGroup, Param, Picture, PushButton,
  SetType, Stmts, Type, VbForm,

  // Statements and expressions.
  Add, AddCon, AliasName, And, AndCon, Append, ArrayRef, ArrIdent, AsArray, Assign, Binary, Bounds,
  ByVal, CallFunc, CallMethod, Case, CaseElse, CaseOr, CatCon, Close, Concat, DateFunc, DateStmt,
  Dialog, Div, DivCon, DlgIdent, DoCondLoop, EDoLoopCond, Else, ElseIf, End, Eq, Eqv, ErrorGoTo,
  ErrorNext, ExitLoop, ExitSub, For, ForEach, ForStep, FPrint, FuncRef, FuncVarList, FWrite, Ge,
  Get, GoSub, GoTo, Gt, Ident, If, Imp, Input, InputFunc, InputStmt, IntNum, Is, LDim, Le, LeftFunc,
  LibName, LineInput, LineLabel, LNot, Lt, MemberOf, MemberRef, Mod, Mul, MulCon, Name, Ne, Neg,
  NewObj, Next, Not, ObjAssign, ObjMethod, Open, OptionalKw, Or, OrCon, Output, ParamName, Pow,
  Preserve, Print, Put, Range, RdWr, Read, ReDim, ResumeLine, ResumeNext, Return, SDoLoopCond,
  SeekFunc, SeekStmt, Select, Static, StmtSeq, Stop, StrIdent, String, StringFunc, StrSize, SubCon,
  Subtract, TempVar, With, WithObj, Write, Xor, XorCon,
};
// clang-format on

// Nodes live in the parser's pool, and only until the module item they belong to is compiled.
struct ParseNode {
  NodeKind nKind;
  SymbolRecord* pSymbol;  // the last token of the node's text; never null
  int nLine;              // the scanner's line when the node was complete
  int nPiece;             // and its piece, for a block may end in a later piece than it begins
  int nValue;             // 0 unless grammar.y says otherwise; free for the code generator
  ParseNode* pChild;
  ParseNode* pNext;
  const wchar_t* pToken;  // where pSymbol's token stands in the source
};

// A node and the siblings after it, for use in a range-based for.
class Siblings {
 public:
  class Iterator {
   public:
    using value_type = ParseNode;
    using difference_type = ptrdiff_t;

    explicit Iterator(ParseNode* node = nullptr) : m_node(node) {}
    ParseNode& operator*() const { return *m_node; }
    Iterator& operator++() {
      m_node = m_node->pNext;
      return *this;
    }
    Iterator operator++(int) {
      const Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator&) const = default;

   private:
    ParseNode* m_node;
  };

  explicit Siblings(ParseNode* first) : m_first(first) {}
  Iterator begin() const { return Iterator(m_first); }
  Iterator end() const { return Iterator(); }
  int Count() const { return std::ranges::distance(begin(), end()); }

 private:
  ParseNode* m_first;
};

inline Siblings Children(const ParseNode& node) { return Siblings(node.pChild); }

// `x.member`, or `.member` inside a With. The node's symbol is the member's name.
inline bool IsMemberAccess(const ParseNode& node) {
  return node.nKind == NodeKind::GetProperty || node.nKind == NodeKind::WithObj;
}

// The first child of that kind, or null.
inline ParseNode* FindChild(const ParseNode& node, NodeKind kind) {
  for (ParseNode& child : Children(node)) {
    if (child.nKind == kind) return &child;
  }
  return nullptr;
}

}  // namespace talmic
