// The parse tree. grammar.y shows which children each kind of node has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/symbols.h"

namespace talmic {

// The kinds that declare or define something come first, then statements and expressions.
// clang-format off
#define TALMIC_NODE_KINDS(X)                                                                       \
  X(Arg) X(Base) X(ComboBox) X(CtrlLeft) X(CtrlProp) X(Declare) X(DeclVarList) X(DefArrayName)     \
  X(DefControl) X(DefIdent) X(DefineArea) X(DefName) X(DefTypeName) X(DialogDef) X(Explicit)       \
  X(FormLeft) X(FormProp) X(FuncName) X(Function) X(GConst) X(GDim) X(GetProperty) X(ItemRef)      \
  X(LConst) X(NamedParam) X(ObjectRef) X(OkButton) X(OptionGroup) X(Param) X(Picture)              \
  X(PushButton) X(SetType) X(Stmts) X(Type) X(VbForm) X(Add) X(AddCon) X(AliasName) X(And)         \
  X(AndCon) X(Append) X(ArrayRef) X(ArrIdent) X(AsArray) X(Assign) X(Binary) X(Bounds) X(ByVal)    \
  X(CallFunc) X(CallMethod) X(Case) X(CaseElse) X(CaseOr) X(CatCon) X(Close) X(Concat)             \
  X(DateFunc) X(DateStmt) X(Dialog) X(Div) X(DivCon) X(DlgIdent) X(DoCondLoop) X(EDoLoopCond)      \
  X(Else) X(ElseIf) X(End) X(Eq) X(Eqv) X(ErrorGoTo) X(ErrorNext) X(ExitLoop) X(ExitSub) X(For)    \
  X(ForEach) X(ForStep) X(FPrint) X(FuncRef) X(FuncVarList) X(FWrite) X(Ge) X(Get) X(GoSub)        \
  X(GoTo) X(Gt) X(Ident) X(If) X(Imp) X(Input) X(InputFunc) X(InputStmt) X(IntNum) X(Is) X(LDim)   \
  X(Le) X(LeftFunc) X(LibName) X(LineInput) X(LineLabel) X(LNot) X(Lt) X(MemberOf) X(MemberRef)    \
  X(MissingParam) X(Mod) X(Mul) X(MulCon) X(Name) X(Ne) X(Neg) X(NewObj) X(Next) X(Not)            \
  X(ObjAssign) X(ObjMethod) X(Open) X(OptionalKw) X(Or) X(OrCon) X(Output) X(ParamName) X(Pow)     \
  X(Preserve) X(Print) X(Put) X(Range) X(RdWr) X(Read) X(ReDim) X(ResumeLine) X(ResumeNext)        \
  X(Return) X(SDoLoopCond) X(SeekFunc) X(SeekStmt) X(Select) X(Static) X(StmtSeq) X(Stop)          \
  X(StrIdent) X(String) X(StringFunc) X(StrSize) X(SubCon) X(Subtract) X(TempVar) X(With)          \
  X(WithObj) X(Write) X(Xor) X(XorCon)
// clang-format on

enum class NodeKind : uint8_t {
#define X(name) name,
  TALMIC_NODE_KINDS(X)
#undef X
};

inline constexpr const wchar_t* kNodeKindNames[] = {
#define X(name) L"" #name,
    TALMIC_NODE_KINDS(X)
#undef X
};

inline constexpr size_t kNodeKindCount = std::size(kNodeKindNames);

// Nodes live in the parser's pool, and only until the module item they belong to is compiled.
struct ParseNode {
  NodeKind nKind;
  SymbolRecord* pSymbol;  // the last token of the node's text; never null
  int nLine;              // the scanner's line when the node was complete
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

// The first child of that kind, or null.
inline ParseNode* FindChild(const ParseNode& node, NodeKind kind) {
  for (ParseNode& child : Children(node)) {
    if (child.nKind == kind) return &child;
  }
  return nullptr;
}

}  // namespace talmic
