// Turns the tree of a module item into instructions and slots, in one pass.
#pragma once

#include <oaidl.h>

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/compiler/emitter.h"
#include "core/compiler/parse_node.h"
#include "core/values/variable_store.h"
#include "platform/com_ptr.h"

namespace talmic {

struct Compiler;

// Whatever compiles a value returns the slot that holds it. After raising an error it returns some
// harmless slot, so that only the loops need to test the Context's status.
class CodeGenerator {
 public:
  CodeGenerator(Compiler& compiler, Context& ctx);

  // A line of statements outside any procedure.
  void CompileModuleLine(ParseNode& node);

  // The Sub or Function that `Compiler::pCurrentProc` describes.
  void CompileProcedure(ParseNode& node);

  // After the last item.
  void FinishModule();

  // Any expression.
  int CompileNode(ParseNode& node);

  // The variable or array that a dialog definition names as a text or as a list's items.
  int CompileDialogOperand(ParseNode& name);

 private:
  // What is done with a procedure or a member.
  enum class Use { Call, Get, Put, PutRef };

  struct Member {
    std::wstring_view name;
    int nSymbol = Variable::kUnnamed;
    DISPID dispid = DISPID_UNKNOWN;
  };

  // A dialog defined in a procedure reads a local through a copy, made whenever a dialog is shown.
  struct DialogOperand {
    ParseNode name;
    int nCopy;
  };

  // An element of an array of records that the statement being compiled has bound to a
  // temporary record: the elements that the line names again with the same subscripts are that
  // record, while the code in between can change neither (calls.cpp). A line, for Resume Next
  // goes on at the next one, such as a Select's first Case.
  struct BoundElement {
    int nArray;
    std::vector<uint16_t> subscripts;  // the slots as pushed
    int nRecord;
    int nEnd;  // where the code after its load begins
    int nPiece;
    int nLine;
  };

  // The If or Select whose branches are being compiled.
  struct Branches {
    int nEndPiece;
    int nEndLine;
    std::optional<int> pendingJump;  // taken when the last condition was false
    std::vector<int> exits;
  };

  // --- Basics (code_generator.cpp)

  int Fail(HRESULT hr, const ParseNode& node, const wchar_t* detail = nullptr);
  bool CanDescend(const ParseNode& node);
  void BeginLine(const ParseNode& node);
  int AddReceiver(VARTYPE type, const TypeDesc* recordType = nullptr);
  const TypeDesc* RecordTypeOf(int slot) const;

  // --- Names (names.cpp)

  int CompileName(ParseNode& name);
  int SlotOfName(ParseNode& name);
  int DeclareImplicitly(ParseNode& name, VARTYPE type);
  bool AskHostForVariable(SymbolRecord& symbol);
  bool IsDefaultMember(const SymbolRecord& symbol);
  void DeclareCalledProcedure(SymbolRecord& symbol);
  bool IsCurrentProcedure(int slot) const;

  // --- Operators (operations.cpp)

  int CompileBinary(ParseNode& node);
  int CompileUnary(Opcode op, ParseNode& node);
  int CompileNegatedCondition(ParseNode& node);
  int CompileCaseTests(ParseNode& node, int selector);
  int CompileCaseTest(ParseNode& node, int selector);
  int EmitOperator(Opcode op, int left, int right, VARTYPE resultType);

  // --- Calls and array elements (calls.cpp)

  void CompileCallStatement(ParseNode& node);
  void CompileMethodStatement(ParseNode& node);
  int CompileCall(ParseNode& callee, ParseNode* arguments, Use use);
  int CompileNamedCall(ParseNode& name, ParseNode* arguments, Use use);
  int EmitProcedureCall(int procedure, ParseNode& name, ParseNode* arguments, Use use);
  int EmitIndexing(int slot, ParseNode& indexed, ParseNode* arguments, Use use);
  bool IndexesObject(int slot, const ParseNode& indexed, Use use) const;
  bool CheckIndexable(int slot, const ParseNode& indexed);
  int BindRecordElement(int array, int start, int count);
  int BindElementAnew(int array, int count, std::vector<uint16_t> subscripts);
  bool ChangesNothing(int from, int to) const;
  bool IsPlainValue(int slot) const;
  int PushArguments(ParseNode* first, std::span<const Parameter> parameters = {});
  int PushUnnamedArguments(ParseNode* first);
  int TakeResult(int procedure);

  // --- Members of objects and fields of records (members.cpp)

  int CompileOwner(ParseNode& access);
  int CompileObject(ParseNode& node);
  int CompileMemberAccess(ParseNode& access, ParseNode* arguments, Use use);
  int CompileDialogField(ParseNode& node);
  int CompileNew(ParseNode& node);
  int FieldOf(int record, const ParseNode& name);
  int EmitMemberCall(int object, const ParseNode& name, ParseNode* arguments, Use use,
                     int value = kNoOperand);
  int EmitItemCall(int object, ParseNode* arguments, Use use, int value = kNoOperand);
  int EmitLateBoundCall(int object, const Member& member, ParseNode* arguments, Use use, int value);
  ITypeComp* BinderOf(int object) const;

  // --- Assignments (assignments.cpp)

  void CompileAssignment(ParseNode& node, Use use);
  void AssignTo(ParseNode& target, int value, Use use = Use::Put);
  void AssignToName(ParseNode& name, int value, Use use);
  void AssignToMember(ParseNode& access, ParseNode* arguments, int value, Use use);
  void AssignToItem(ParseNode& indexed, ParseNode* arguments, int value, Use use);
  void AssignToElement(int slot, ParseNode& indexed, ParseNode* arguments, int value, Use use);
  void AssignToSlot(int slot, const ParseNode& target, int value, Use use);
  int Assignable(int slot, const ParseNode& target);
  bool CheckRecordType(const TypeDesc* wanted, const ParseNode& target, int value);

  // --- Statements and control flow (statements.cpp)

  void CompileStatements(ParseNode* first);
  void CompileStatement(ParseNode& node);
  void DispatchStatement(ParseNode& node);
  int CompileCondition(ParseNode& node, std::optional<int> selector = std::nullopt);
  void CompileIf(ParseNode& node);
  void CompileSelect(ParseNode& node);
  void CompileBranch(Branches& branches, ParseNode& node, std::optional<int> selector);
  void CloseBranches(Branches& branches);
  void CompileFor(ParseNode& node);
  void CompileForEach(ParseNode& node);
  int CompileLoopVariable(ParseNode& node);
  int CompileSnapshot(ParseNode& node);
  void CompileWhile(ParseNode& node);
  void CompileLoopEnd(ParseNode& node);
  void CompileWith(ParseNode& node);
  void CompileLabel(ParseNode& node);
  void CompileErrorJump(Opcode op, ParseNode& node, int lineZero);

  // --- Statements and functions that built-ins carry out (keyword_calls.cpp)

  void CompileKeywordStatement(ParseNode& node);
  int EmitBuiltinCallWithResult(Token keyword, ParseNode* arguments);
  int CompileDialog(ParseNode& node);
  void CompileOpen(ParseNode& node);
  void CompileInput(ParseNode& node);
  void CompileLineInput(ParseNode& node);
  void CompileReDim(ParseNode& node);
  void EmitKeywordCall(int procedure, ParseNode* arguments);
  int Builtin(Token keyword) const;
  int Builtin(std::wstring_view hiddenName) const;

  // --- Procedures (procedures.cpp)

  void DeclareStatics(ParseNode& procedure);
  void CompileParameters(ParseNode& list, ProcedureDesc& desc);
  bool NeedsGuard() const;

  Compiler& m_compiler;
  Context& m_ctx;
  VariableStore& m_store;
  Emitter m_emit;
  bool m_bHasModuleCode = false;
  std::optional<int> m_withSlot;
  std::vector<DialogOperand> m_dialogOperands;
  std::vector<BoundElement> m_boundElements;
  // The type information of the temporaries that come from the default object's members.
  std::unordered_map<int, CComPtr2<ITypeComp>> m_binders;
};

}  // namespace talmic
