// The grammar actions: what the parser calls when it has recognised a construct (see grammar.y).
//
// An action returns S_OK or a failure, which ends the compile. A failure that the action has not
// raised itself is raised for it, at the scanner's position. The token after the construct has
// already been scanned when an action runs; `Compiler::CurrentSymbol` is the construct's last
// token.
#pragma once

#include "core/compiler/parse_node.h"

namespace talmic {

struct Compiler;

// Module items. Their subtrees are dropped afterwards.
HRESULT ActStmts(Compiler& compiler, ParseNode& node);
HRESULT ActFunction(Compiler& compiler, ParseNode& node);
HRESULT ActGDim(Compiler& compiler, ParseNode& node);
HRESULT ActType(Compiler& compiler, ParseNode& node);
HRESULT ActBase(Compiler& compiler, ParseNode& node);
HRESULT ActExplicit(Compiler& compiler, ParseNode& node);
// After an item of any kind.
HRESULT ActEndOfItem(Compiler& compiler);

// A Declare. Children: [LibName] [AliasName] [DeclVarList] [SetType]. Each child of DeclVarList is
// an Arg: [OptionalKw] [ByVal] ParamName [AsArray] [SetType], where ParamName's nValue is the
// VARTYPE of its suffix. The scanner has checked the number of parameters and the order of
// Optional.
HRESULT ActDeclare(Compiler& compiler, ParseNode& node);
HRESULT ActDeclareName(Compiler& compiler, SymbolRecord& name);
HRESULT ActLibIdent(Compiler& compiler, SymbolRecord& name);

// Names being declared. The node's nValue is the VARTYPE of the suffix written there, or 0.
HRESULT ActFuncName(Compiler& compiler, ParseNode& node, bool isFunction);
HRESULT ActDefIdent(Compiler& compiler, ParseNode& node);
HRESULT ActDefArrayName(Compiler& compiler, ParseNode& node);
HRESULT ActDefTypeName(Compiler& compiler, ParseNode& node);
// The name of a constant (DeclaredConstName) or of a dialog (DeclaredDlgTypeName).
HRESULT ActDefName(Compiler& compiler, ParseNode& node, Token kind);
// The end of one constant. `name` is its DefName; its siblings are [SetType] and the value.
HRESULT ActConstDef(Compiler& compiler, ParseNode& name);
// An As clause. The node's nValue is the VARTYPE; its pSymbol is the type's name, also when a
// StrSize child follows.
HRESULT ActSetType(Compiler& compiler, ParseNode& node);
// The end of a parameter or of a Dim item that is no array. `name` is a DefIdent (or the
// DefArrayName of an array parameter); its next sibling, if it has one, is the SetType.
HRESULT ActSetDeclaredKind(Compiler& compiler, ParseNode& name);

// Expressions.
// What an assignment or a For Each gives a value to.
HRESULT ActTarget(Compiler& compiler, ParseNode& node);
HRESULT ActItemRef(Compiler& compiler, ParseNode& node);
// A minus before a constant: may change the node in any way, its pSymbol first of all, which then
// becomes the current symbol.
HRESULT ActNegativeConstant(Compiler& compiler, ParseNode& constant);

// Begin Dialog blocks. `name` is the head's DefName, and the rest of the head are its siblings.
HRESULT ActDialogBegin(Compiler& compiler, ParseNode& name);
HRESULT ActControlClass(Compiler& compiler, SymbolRecord& name);
HRESULT ActDefineArea(Compiler& compiler, ParseNode& node);
HRESULT ActComboBox(Compiler& compiler, ParseNode& node);
HRESULT ActPushButton(Compiler& compiler, ParseNode& node);
HRESULT ActPicture(Compiler& compiler, ParseNode& node);
HRESULT ActOkButton(Compiler& compiler, ParseNode& node);
HRESULT ActOptionGroup(Compiler& compiler, ParseNode& node);
HRESULT ActDialogDef(Compiler& compiler, ParseNode& node);

// Form text. The first child of a FormProp or CtrlProp is the property's name (Caption included),
// and the pSymbol of every property node is the last token of its value.
HRESULT ActFormBegin(Compiler& compiler, SymbolRecord& name);
HRESULT ActFormProp(Compiler& compiler, ParseNode& node);
HRESULT ActControlName(Compiler& compiler, SymbolRecord& name);
HRESULT ActCtrlProp(Compiler& compiler, ParseNode& node);
HRESULT ActCtrlLeft(Compiler& compiler, ParseNode& node);
HRESULT ActDefControl(Compiler& compiler, ParseNode& node);
HRESULT ActVbForm(Compiler& compiler, ParseNode& node);

}  // namespace talmic
