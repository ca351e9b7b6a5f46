// The grammar of the language, and the tree that each rule builds.
//
// Terminals are capitalised as in core/token.h. The value of every symbol is the list of nodes that
// its text has made. A token makes none; a node remembers the last token before it as its symbol.

%require "3.8"
%define api.pure full
%define api.push-pull push
%define api.token.raw
%define api.token.prefix {TOKEN_}
%define api.value.type {talmic::NodeList}
%parse-param {talmic::Parser& parser}

// Actions change how names scan, so it matters when they run: always with the next token scanned,
// and never for a token that turns out to be an error.
%define lr.type ielr
%define lr.default-reduction accepting
%define parse.lac full

// The two ambiguities are settled by precedence, where they arise.
%expect 0

%code requires {
#include "core/compiler/parser.h"
}

%code {
#include "core/compiler/actions.h"
#include "core/values/value.h"
#include "talmic.h"

using namespace talmic;

// How deeply constructs may nest. The stack has its full size from the start.
#define YYMAXDEPTH 183
#define YYINITDEPTH YYMAXDEPTH

// A node with these children.
#define NODE(kind, ...) parser.Node(NodeKind::kind, {__VA_ARGS__})
// The same, handed to the action of its kind.
#define ACTION(kind, ...) parser.ActOn(NODE(kind, __VA_ARGS__), Act##kind)
// The same, and then dropped: the action has compiled it.
#define COMPILE(kind, ...) parser.Drop(ACTION(kind, __VA_ARGS__))
// An assignment, which may be what makes its target a variable.
#define ASSIGNMENT(kind, target, value) NODE(kind, parser.ActOn(target, ActTarget), value)
// A leaf for a name being declared; its value is the type of the name's suffix.
#define NAME(kind) parser.Node(NodeKind::kind, {}, parser.GetScanner().Current().Suffix())
#define JOIN(...) Join({__VA_ARGS__})
#define LAST_SYMBOL *parser.GetScanner().Current().pSymbol

static NodeList SetType(Parser& parser, VARTYPE type, NodeList length = {}) {
  const NodeList node = parser.Node(NodeKind::SetType, {length}, type);
  if (length.pFirst) node.pFirst->pSymbol = &parser.GetScanner().Symbols()[Token::String];
  return parser.ActOn(node, ActSetType);
}

// The negated constant stands in for the token, too.
static NodeList Negate(Parser& parser, NodeList constant) {
  parser.ActOn(constant, ActNegativeConstant);
  parser.GetScanner().Current().pSymbol = constant.pFirst->pSymbol;
  return constant;
}

// Errors are told by the result of the push.
static void yyerror(Parser&, const char*) {}
}

%token Eof 0
%token Eol Ident Identifier IntegerLiteral RealLiteral StringLiteral Clsid Dot WithDot EndStmt
%token DeclaredArrayName DeclaredConstName DeclaredDlgTypeName DeclaredFuncName DeclaredLabelName
%token DeclaredObjName DeclaredTypeName

%token OpenParen "(" CloseParen ")" Comma "," Colon ":" ColonEqual ":=" Semicolon ";" Sharp "#"
%token Equal "=" NotEqual "<>" Less "<" Greater ">" LessEqual "<=" GreaterEqual ">="
%token Ampersand "&" Plus "+" Minus "-" Star "*" Slash "/" Caret "^"

%token Access Alias And Any Append As Attribute Base Begin BeginProperty Binary Boolean ByRef Byte
%token ByVal Call Caption Case Close Const Currency Date Declare Dialog Dim Do Double Each Else
%token ElseIf End EndProperty Eqv Error Exit Explicit False For Function Get Global GoSub GoTo If
%token Imp In Input Integer Is Left Let Lib Line Long Loop Mod Name New Next Not Nothing Object On
%token Open Option Optional Or Output Preserve Print Private Public Put Read ReDim Rem Resume Return
%token Seek Select Set Single Static Step Stop String Sub Then To True Type Until Variant VB Version
%token Wend While With Write Xor

// These have their numbers, but the scanner never hands them over.
%token None Hex Qualifier RightParen

// Put before a "(" that opens the first argument of a call statement (Parser::OpensFirstArgument).
%token Arguments

// An Else belongs to the nearest If, and an unmarked "(" to the name before it.
%precedence SHORTER
%precedence Else "("

%left Imp
%left Eqv
%left Xor
%left Or
%left And
%left "=" "<>" "<" ">" "<=" ">=" Is
%left "&"
%left "+" "-"
%left Mod
%left "*" "/"
%precedence "^"

%%

// ------------------------------------------------------------------------------------- The module

// Every item is compiled as soon as it is complete, so the tree never holds more than one.
module
  : %empty                                          { $$ = {}; }
  | module Eol
  | module item Eol                                 { parser.Act(ActEndOfItem); }
  ;

item
  : statements                                      { $$ = COMPILE(Stmts, $1); }
  | scope Sub sub_name parameters Eol lines End Sub { $$ = COMPILE(Function, $3, $4, $6); }
  | scope Function function_name parameters as_clause Eol lines End Function
                                                    { $$ = COMPILE(Function, $3, $4, $5, $7); }
  | scope Declare declaration                       { $$ = COMPILE(Declare, $3); }
  | scope Type type_name type_lines End Type        { $$ = COMPILE(Type, $3, $4); }
  | global_scope dim_items                          { $$ = COMPILE(GDim, $2); }
  | global_scope Const const_defs                   { $$ = parser.Drop($3); }
  | Option Base base                                { $$ = $3; }
  | Option Explicit                                 { $$ = COMPILE(Explicit); }
  | Version RealLiteral
  | Attribute Ident "=" const_value                 { $$ = parser.Drop($4); }
  | form_head Eol form_properties form_controls EndStmt
                                                    { $$ = COMPILE(VbForm); }
  ;

base: IntegerLiteral                                { $$ = COMPILE(Base); };

scope: %empty { $$ = {}; } | Public | Private;
global_scope: Global | Public | Private;

eols: Eol | eols Eol;

// ------------------------------------------------------------------------------------- Procedures

sub_name: procedure_name                 { $$ = parser.ActOn(NAME(FuncName), ActFuncName, false); };
function_name: typed_procedure_name       { $$ = parser.ActOn(NAME(FuncName), ActFuncName, true); };

procedure_name: Ident | DeclaredFuncName;
typed_procedure_name: procedure_name | Identifier;

parameters
  : %empty                                          { $$ = {}; }
  | "(" ")"
  | "(" parameter_nodes ")"                         { $$ = $2; }
  ;

parameter_nodes: parameter_list                     { $$ = NODE(FuncVarList, $1); };

parameter_list
  : parameter
  | parameter_list "," parameter                    { $$ = JOIN($1, $3); }
  ;

parameter
  : optional passing parameter_name as_clause
                              { $$ = JOIN($1, $2, parser.ActOn(JOIN($3, $4), ActSetDeclaredKind)); }
  ;

parameter_name: def_name | typed_def_name | def_array_name "(" ")";

optional
  : %empty                                          { $$ = {}; }
  | Optional                                        { $$ = NODE(OptionalKw); }
  ;

passing
  : %empty                                          { $$ = {}; }
  | ByRef
  | ByVal                                           { $$ = NODE(ByVal); }
  ;

// ---------------------------------------------------------------------------------------- Declare

declaration
  : Sub declared_sub library alias declared_parameters
                                                    { $$ = JOIN($3, $4, $5); }
  | Function declared_function library alias declared_parameters as_clause
                                                    { $$ = JOIN($3, $4, $5, $6); }
  ;

declared_sub: procedure_name                  { $$ = {}; parser.Act(ActDeclareName, LAST_SYMBOL); };
declared_function: typed_procedure_name       { $$ = {}; parser.Act(ActDeclareName, LAST_SYMBOL); };

library
  : %empty                                          { $$ = {}; }
  | Lib StringLiteral                               { $$ = NODE(LibName); }
  | Ident                                         { $$ = {}; parser.Act(ActLibIdent, LAST_SYMBOL); }
  ;

alias
  : %empty                                          { $$ = {}; }
  | Alias StringLiteral                             { $$ = NODE(AliasName); }
  ;

declared_parameters
  : %empty                                          { $$ = {}; }
  | begin_parameters "(" declared_list end_parameters ")"
                                                    { $$ = NODE(DeclVarList, $3); }
  ;

begin_parameters: %empty                        { $$ = {}; parser.GetScanner().BeginParameters(); };
end_parameters: %empty                            { $$ = {}; parser.GetScanner().EndParameters(); };

declared_list: %empty { $$ = {}; } | some_declared;

some_declared
  : declared_parameter
  | some_declared "," declared_parameter            { $$ = JOIN($1, $3); }
  ;

declared_parameter
  : optional passing declared_name as_array as_clause
                                                    { $$ = NODE(Arg, $1, $2, $3, $4, $5); }
  | optional passing typed_declared_name as_array   { $$ = NODE(Arg, $1, $2, $3, $4); }
  ;

declared_name: Ident                                { $$ = NAME(ParamName); };
typed_declared_name: Identifier                     { $$ = NAME(ParamName); };

as_array
  : %empty                                          { $$ = {}; }
  | "(" ")"                                         { $$ = NODE(AsArray); }
  ;

// ------------------------------------------------------------------ Variables, constants and types

any_name
  : Ident | DeclaredArrayName | DeclaredConstName | DeclaredFuncName | DeclaredObjName
  | DeclaredTypeName
  ;

def_name: any_name                              { $$ = parser.ActOn(NAME(DefIdent), ActDefIdent); };
typed_def_name: Identifier                      { $$ = parser.ActOn(NAME(DefIdent), ActDefIdent); };

def_array_name
  : any_name                             { $$ = parser.ActOn(NAME(DefArrayName), ActDefArrayName); }
  | Identifier                           { $$ = parser.ActOn(NAME(DefArrayName), ActDefArrayName); }
  ;

dim_items
  : dim_item
  | dim_items "," dim_item                          { $$ = JOIN($1, $3); }
  ;

dim_item
  : def_name as_clause                      { $$ = parser.ActOn(JOIN($1, $2), ActSetDeclaredKind); }
  | typed_def_name
  | def_array_name dim_bounds as_clause             { $$ = JOIN($1, $2, $3); }
  ;

dim_bounds
  : "(" ")"
  | "(" bounds ")"                                  { $$ = $2; }
  ;

bounds
  : bound
  | bounds "," bound                                { $$ = JOIN($1, $3); }
  ;

bound
  : const_expr                                      { $$ = NODE(Bounds, $1); }
  | const_expr To const_expr                        { $$ = NODE(Bounds, $1, $3); }
  ;

as_clause
  : %empty                                          { $$ = {}; }
  | As type                                         { $$ = $2; }
  ;

type
  : Integer                                         { $$ = SetType(parser, VT_I2); }
  | Long                                            { $$ = SetType(parser, VT_I4); }
  | Single                                          { $$ = SetType(parser, VT_R4); }
  | Double                                          { $$ = SetType(parser, VT_R8); }
  | Currency                                        { $$ = SetType(parser, VT_CY); }
  | Date                                            { $$ = SetType(parser, VT_DATE); }
  | String                                          { $$ = SetType(parser, VT_BSTR); }
  | String "*" string_length                        { $$ = SetType(parser, VT_BSTR, $3); }
  | Object                                          { $$ = SetType(parser, VT_DISPATCH); }
  | Ident                                           { $$ = SetType(parser, VT_DISPATCH); }
  | Boolean                                         { $$ = SetType(parser, VT_BOOL); }
  | Variant                                         { $$ = SetType(parser, VT_VARIANT); }
  | Byte                                            { $$ = SetType(parser, VT_UI1); }
  | Any                                             { $$ = SetType(parser, VT_PTR); }
  | DeclaredTypeName                                { $$ = SetType(parser, VT_USERDEFINED); }
  | DeclaredDlgTypeName                             { $$ = SetType(parser, kDialogType); }
  ;

string_length: const_expr                           { $$ = NODE(StrSize, $1); };

const_defs
  : const_def
  | const_defs "," const_def                        { $$ = JOIN($1, $3); }
  ;

const_def
  : const_name as_clause "=" const_value       { $$ = parser.ActOn(JOIN($1, $2, $4), ActConstDef); }
  ;

const_name: constant    { $$ = parser.ActOn(NAME(DefName), ActDefName, Token::DeclaredConstName); };
constant: any_name | Identifier;

type_name: Ident              { $$ = ACTION(DefTypeName); parser.GetScanner().ExpectMemberName(); };

type_lines
  : type_line
  | type_lines type_line                            { $$ = JOIN($1, $2); }
  ;

type_line: Eol | type_member Eol;

type_member
  : member as_clause              { $$ = JOIN($1, $2); parser.GetScanner().ExpectMemberName(); }
  | member dim_bounds as_clause   { $$ = JOIN($1, $2, $3); parser.GetScanner().ExpectMemberName(); }
  ;

// ------------------------------------------------------------------------------------- Statements

lines
  : %empty                                          { $$ = {}; }
  | lines Eol
  | lines statements Eol                            { $$ = JOIN($1, $2); }
  ;

// What stands on one line, or from there to the end of a block that begins on it.
statements
  : statement                                       { $$ = NODE(StmtSeq, $1); }
  | statement ":" more_statements                   { $$ = NODE(StmtSeq, $1, $3); }
  | ":" more_statements                             { $$ = NODE(StmtSeq, $2); }
  | label more_statements                           { $$ = JOIN($1, $2); }
  | If expr Then statements %prec SHORTER           { $$ = NODE(If, $2, $4); }
  | If expr Then statements else_statements         { $$ = NODE(If, $2, $4, $5); }
  ;

more_statements: %empty { $$ = {}; } | statements;
else_statements: Else statements                    { $$ = NODE(Else, $2); };
label: DeclaredLabelName                            { $$ = NODE(LineLabel); };

statement
  : Rem | call | assignment | local_declaration | loop | block | jump | file_statement
  | dialog_head eols dialog_controls End Dialog     { $$ = COMPILE(DialogDef, $1); }
  | Dialog dialog_variable                          { $$ = NODE(Dialog, $2); }
  ;

call
  : Call procedure                                  { $$ = NODE(CallFunc, $2); }
  | Call function_call                              { $$ = $2; }
  | Call reference                                  { $$ = NODE(CallMethod, $2); }
  | procedure begin_arguments arguments             { $$ = NODE(CallFunc, $1, $3); }
  | reference begin_arguments arguments             { $$ = NODE(ObjMethod, $1, $3); }
  ;

begin_arguments: %empty %prec SHORTER { $$ = {}; } | Arguments;

assignment
  : target "=" expr                                 { $$ = ASSIGNMENT(Assign, $1, $3); }
  | Let target "=" expr                             { $$ = ASSIGNMENT(Assign, $2, $4); }
  | Set procedure "=" operand                       { $$ = NODE(ObjAssign, $2, $4); }
  | Set reference "=" operand                       { $$ = ASSIGNMENT(ObjAssign, $2, $4); }
  | Date "=" expr                                   { $$ = NODE(DateStmt, $3); }
  ;

target: variable | procedure | function_call;

local_declaration
  : Dim dim_items                                   { $$ = NODE(LDim, $2); }
  | Static dim_items                                { $$ = NODE(Static, $2); }
  | Const const_defs                                { $$ = parser.Drop($2); }
  | ReDim preserve array "(" new_bounds ")"         { $$ = NODE(ReDim, $2, $3, $5); }
  ;

preserve
  : %empty                                          { $$ = {}; }
  | Preserve                                        { $$ = NODE(Preserve); }
  ;

new_bounds
  : expr                                            { $$ = NODE(Bounds, $1); }
  | expr To expr                                    { $$ = NODE(Bounds, $1, $3); }
  ;

loop
  : Do Eol lines loop_end                           { $$ = NODE(SDoLoopCond, $3, $4); }
  | Do While expr Eol lines Loop                    { $$ = NODE(DoCondLoop, $3, $5); }
  | Do Until negated Eol lines Loop                 { $$ = NODE(DoCondLoop, $3, $5); }
  | While expr Eol lines Wend                       { $$ = NODE(DoCondLoop, $2, $4); }
  | For name "=" expr To expr Eol lines next        { $$ = NODE(For, $2, $4, $6, $8, $9); }
  | For name "=" expr To expr Step expr Eol lines next
                                                   { $$ = NODE(ForStep, $2, $4, $6, $8, $10, $11); }
  | For Each each_element In argument Eol lines next_element
                                                    { $$ = NODE(ForEach, $3, $5, $7, $8); }
  ;

each_element: operand                               { $$ = parser.ActOn($1, ActTarget); };

loop_end
  : Loop                                            { $$ = NODE(EDoLoopCond); }
  | Loop Until expr                                 { $$ = NODE(EDoLoopCond, $3); }
  | Loop While negated                              { $$ = NODE(EDoLoopCond, $3); }
  ;

negated: expr                                       { $$ = NODE(LNot, $1); };

next
  : Next                                            { $$ = NODE(Next); }
  | Next names                                      { $$ = NODE(Next, $2); }
  ;

names
  : name
  | names "," name                                  { $$ = JOIN($1, $3); }
  ;

next_element
  : Next
  | Next elements                                   { $$ = $2; }
  ;

elements
  : element
  | elements "," element                            { $$ = JOIN($1, $3); }
  ;

element: name | DeclaredObjName;

block
  : If expr Then Eol lines else_ifs else End If     { $$ = NODE(If, $2, $5, $6, $7); }
  | Select Case expr eols cases End Select          { $$ = NODE(Select, $3, $5); }
  | With reference Eol lines End With               { $$ = NODE(With, $2, $4); }
  ;

else_ifs
  : %empty                                          { $$ = {}; }
  | else_ifs ElseIf expr Then Eol lines             { $$ = JOIN($1, NODE(ElseIf, $3, $6)); }
  ;

else
  : %empty                                          { $$ = {}; }
  | Else Eol lines                                  { $$ = NODE(Else, $3); }
  ;

cases
  : case
  | cases case                                      { $$ = JOIN($1, $2); }
  ;

case
  : Case case_tests lines                           { $$ = NODE(Case, $2, $3); }
  | Case Else lines                                 { $$ = NODE(CaseElse, $3); }
  ;

case_tests
  : case_test
  | case_tests "," case_test                        { $$ = NODE(CaseOr, $1, $3); }
  ;

// A comparison with one child has the value of the Select on its left.
case_test
  : expr
  | expr To expr                                    { $$ = NODE(Range, $1, $3); }
  | is "=" expr                                     { $$ = NODE(Eq, $3); }
  | is "<>" expr                                    { $$ = NODE(Ne, $3); }
  | is "<" expr                                     { $$ = NODE(Lt, $3); }
  | is ">" expr                                     { $$ = NODE(Gt, $3); }
  | is "<=" expr                                    { $$ = NODE(Le, $3); }
  | is ">=" expr                                    { $$ = NODE(Ge, $3); }
  ;

is: %empty { $$ = {}; } | Is;

jump
  : EndStmt                                         { $$ = NODE(End); }
  | Stop                                            { $$ = NODE(Stop); }
  | Exit Do                                         { $$ = NODE(ExitLoop); }
  | Exit For                                        { $$ = parser.Node(NodeKind::ExitLoop, {}, 1); }
  | Exit Function                                   { $$ = NODE(ExitSub); }
  | Exit Sub                                        { $$ = NODE(ExitSub); }
  | GoTo DeclaredLabelName                          { $$ = NODE(GoTo); }
  | GoSub DeclaredLabelName                         { $$ = NODE(GoSub); }
  | Return                                          { $$ = NODE(Return); }
  | On Error GoTo DeclaredLabelName                 { $$ = NODE(ErrorGoTo); }
  | On Error Resume Next                            { $$ = NODE(ErrorNext); }
  | Resume Next                                     { $$ = NODE(ResumeNext); }
  | Resume DeclaredLabelName                        { $$ = NODE(ResumeLine); }
  ;

// ------------------------------------------------------------------------------------------ Files

file_statement
  : Open expr open_mode access_mode As file         { $$ = NODE(Open, $2, $3, $4, $6); }
  | Close                                           { $$ = NODE(Close); }
  | Close files                                     { $$ = NODE(Close, $2); }
  | Input "#" expr "," print_list                   { $$ = NODE(InputStmt, $3, $5); }
  | Line Input "#" expr "," expr                    { $$ = NODE(LineInput, $4, $6); }
  | Print print_list                                { $$ = NODE(Print, $2); }
  | Print "#" expr "," print_list                   { $$ = NODE(FPrint, $3, $5); }
  | Write "#" expr ","                              { $$ = NODE(FWrite, $3); }
  | Write "#" expr "," exprs                        { $$ = NODE(FWrite, $3, $5); }
  | Get file "," position "," expr                  { $$ = NODE(Get, $2, $4, $6); }
  | Put file "," position "," expr                  { $$ = NODE(Put, $2, $4, $6); }
  | Seek file "," expr                              { $$ = NODE(SeekStmt, $2, $4); }
  | Name expr As expr                               { $$ = NODE(Name, $2, $4); }
  ;

open_mode
  : %empty                                          { $$ = {}; }
  | For Input                                       { $$ = NODE(Input); }
  | For Output                                      { $$ = NODE(Output); }
  | For Append                                      { $$ = NODE(Append); }
  | For Binary                                      { $$ = NODE(Binary); }
  ;

access_mode
  : %empty                                          { $$ = {}; }
  | Access Read                                     { $$ = NODE(Read); }
  | Access Write                                    { $$ = NODE(Write); }
  | Access Read Write                               { $$ = NODE(RdWr); }
  ;

file
  : expr
  | "#" expr                                        { $$ = $2; }
  ;

files
  : file
  | files "," file                                  { $$ = JOIN($1, $3); }
  ;

position: %empty { $$ = {}; } | expr;

print_list
  : expr
  | print_list "," expr                             { $$ = JOIN($1, $3); }
  | print_list ";" expr                             { $$ = JOIN($1, $3); }
  ;

exprs
  : expr
  | exprs "," expr                                  { $$ = JOIN($1, $3); }
  ;

// ------------------------------------------------------------------------------------ Expressions

expr
  : operation
  | Not operation                                   { $$ = NODE(Not, $2); }
  | expr And expr                                   { $$ = NODE(And, $1, $3); }
  | expr Or expr                                    { $$ = NODE(Or, $1, $3); }
  | expr Xor expr                                   { $$ = NODE(Xor, $1, $3); }
  | expr Eqv expr                                   { $$ = NODE(Eqv, $1, $3); }
  | expr Imp expr                                   { $$ = NODE(Imp, $1, $3); }
  ;

operation
  : operand
  | operation "^" operand                           { $$ = NODE(Pow, $1, $3); }
  | operation "*" operation                         { $$ = NODE(Mul, $1, $3); }
  | operation "/" operation                         { $$ = NODE(Div, $1, $3); }
  | operation Mod operation                         { $$ = NODE(Mod, $1, $3); }
  | operation "+" operation                         { $$ = NODE(Add, $1, $3); }
  | operation "-" operation                         { $$ = NODE(Subtract, $1, $3); }
  | operation "&" operation                         { $$ = NODE(Concat, $1, $3); }
  | operation "=" operation                         { $$ = NODE(Eq, $1, $3); }
  | operation "<>" operation                        { $$ = NODE(Ne, $1, $3); }
  | operation "<" operation                         { $$ = NODE(Lt, $1, $3); }
  | operation ">" operation                         { $$ = NODE(Gt, $1, $3); }
  | operation "<=" operation                        { $$ = NODE(Le, $1, $3); }
  | operation ">=" operation                        { $$ = NODE(Ge, $1, $3); }
  | operation Is operation                          { $$ = NODE(Is, $1, $3); }
  ;

// A minus binds tighter than any other operator, and before a constant it makes a constant.
operand: number | primary;

primary
  : variable | string | function_call
  | function_call "(" positional_arguments ")"      { $$ = NODE(ArrayRef, $1, $3); }
  | DeclaredFuncName                                { $$ = NODE(FuncRef); }
  | indexed_array "(" ")"
  | "-" primary                                     { $$ = NODE(Neg, $2); }
  | "(" expr ")"                                    { $$ = NODE(TempVar, $2); }
  | Nothing                                         { $$ = NODE(Ident); }
  | New plain_name Dot plain_name                   { $$ = NODE(NewObj, $2, $4); }
  | Date                                            { $$ = NODE(DateFunc); }
  | Date "(" ")"                                    { $$ = NODE(DateFunc); }
  | Dialog "(" dialog_variable ")"                  { $$ = NODE(Dialog, $3); }
  | Input "(" expr "," file ")"                     { $$ = NODE(InputFunc, $3, $5); }
  | Left "(" expr "," expr ")"                      { $$ = NODE(LeftFunc, $3, $5); }
  | Seek "(" expr ")"                               { $$ = NODE(SeekFunc, $3); }
  | string_function "(" arguments ")"               { $$ = NODE(CallFunc, $1, $3); }
  ;

variable
  : reference | array
  | Identifier                                      { $$ = NODE(Ident); }
  | dialog_variable Dot member                      { $$ = NODE(MemberOf, $1, $3); }
  ;

// What may be an object or a record. A name that was never declared is one of these too.
reference
  : Ident                                           { $$ = NODE(Ident); }
  | DeclaredObjName                                 { $$ = NODE(ObjectRef); }
  | DeclaredTypeName                                { $$ = NODE(ObjectRef); }
  | WithDot member                                  { $$ = NODE(WithObj, $2); }
  | indexed_array "(" positional_arguments ")"      { $$ = NODE(ArrayRef, $1, $3); }
  | reference Dot member                            { $$ = NODE(GetProperty, $1, $3); }
  | reference "(" arguments ")"                     { $$ = ACTION(ItemRef, $1, $3); }
  ;

function_call: procedure "(" arguments ")"          { $$ = NODE(CallFunc, $1, $3); };

arguments
  : %empty                                          { $$ = {}; }
  | positional_arguments
  | named_arguments
  | positional_arguments "," named_arguments        { $$ = JOIN($1, $3); }
  ;

positional_arguments
  : argument
  | positional_arguments "," argument               { $$ = JOIN($1, $3); }
  ;

named_arguments
  : named_argument
  | named_arguments "," named_argument              { $$ = JOIN($1, $3); }
  ;

argument: expr                                      { $$ = NODE(Param, $1); };
named_argument: argument_name ":=" expr             { $$ = NODE(NamedParam, $1, $3); };

argument_name: Identifier                           { $$ = NODE(ParamName); };
array: DeclaredArrayName                            { $$ = NODE(ArrIdent); };
dialog_variable: DeclaredDlgTypeName                { $$ = NODE(ObjectRef); };
indexed_array: DeclaredArrayName                    { $$ = NODE(DefName); };
member: Ident                                       { $$ = NODE(MemberRef); };
plain_name: any_name                                { $$ = NODE(DefIdent); };
procedure: DeclaredFuncName                         { $$ = NODE(Ident); };
string: StringLiteral                               { $$ = NODE(String); };
string_function: String                             { $$ = NODE(StringFunc); };

name
  : Ident                                           { $$ = NODE(Ident); }
  | Identifier                                      { $$ = NODE(Ident); }
  ;

// -------------------------------------------------------------------------------------- Constants

// Dates are RealLiterals, and a constant that has a name may be of any type.
number
  : IntegerLiteral                                  { $$ = NODE(IntNum); }
  | RealLiteral                                     { $$ = NODE(IntNum); }
  | DeclaredConstName                               { $$ = NODE(IntNum); }
  | True                                            { $$ = NODE(Ident); }
  | False                                           { $$ = NODE(Ident); }
  | "+" number                                      { $$ = $2; }
  | "-" number                                      { $$ = Negate(parser, $2); }
  ;

const_expr
  : number
  | "(" const_expr ")"                              { $$ = $2; }
  | const_expr "*" const_expr                       { $$ = NODE(MulCon, $1, $3); }
  | const_expr "/" const_expr                       { $$ = NODE(DivCon, $1, $3); }
  | const_expr "+" const_expr                       { $$ = NODE(AddCon, $1, $3); }
  | const_expr "+" string                           { $$ = NODE(AddCon, $1, $3); }
  | const_expr "-" const_expr                       { $$ = NODE(SubCon, $1, $3); }
  | const_expr And const_expr                       { $$ = NODE(AndCon, $1, $3); }
  | const_expr Or const_expr                        { $$ = NODE(OrCon, $1, $3); }
  | const_expr Xor const_expr                       { $$ = NODE(XorCon, $1, $3); }
  ;

const_value
  : const_expr | string
  | const_expr "&" const_value                      { $$ = NODE(CatCon, $1, $3); }
  | string "&" const_value                          { $$ = NODE(CatCon, $1, $3); }
  | string "+" const_value                          { $$ = NODE(CatCon, $1, $3); }
  ;

// ---------------------------------------------------------------------------- Begin Dialog blocks

dialog_head
  : Begin Dialog dialog_name number "," number dialog_tail
                                        { $$ = parser.ActOn(JOIN($3, $4, $6, $7), ActDialogBegin); }
  ;

dialog_name: Ident    { $$ = parser.ActOn(NAME(DefName), ActDefName, Token::DeclaredDlgTypeName); };

dialog_tail
  : "," dialog_title                                { $$ = $2; }
  | "," number "," number "," dialog_title          { $$ = JOIN($2, $4, $6); }
  | Eol Caption dialog_text                         { $$ = $3; }
  ;

dialog_title
  : dialog_text
  | dialog_text "," field                           { $$ = JOIN($1, $3); }
  ;

dialog_controls
  : %empty                                          { $$ = {}; }
  | dialog_controls dialog_control eols
  ;

// The shape of the line chooses the action, whatever the class.
dialog_control
  : control_class area "," list_array "," field     { $$ = COMPILE(ComboBox, $4, $6); }
  | control_class area "," list_array "," field "," const_expr
                                                    { $$ = COMPILE(ComboBox, $4, $6, $8); }
  | control_class area "," dialog_text field_part   { $$ = COMPILE(PushButton, $4, $5); }
  | control_class area "," dialog_text "," const_expr field_part
                                                    { $$ = COMPILE(Picture, $4, $6, $7); }
  | control_class area field_part                   { $$ = COMPILE(OkButton, $3); }
  | control_class field                             { $$ = COMPILE(OptionGroup, $2); }
  ;

control_class: Ident                         { $$ = {}; parser.Act(ActControlClass, LAST_SYMBOL); };

area: number "," number "," number "," number       { $$ = COMPILE(DefineArea, $1, $3, $5, $7); };

field_part
  : %empty                                          { $$ = {}; }
  | "," field                                       { $$ = $2; }
  | "," field "," const_expr                        { $$ = JOIN($2, $4); }
  | "," field "," const_expr "," const_expr         { $$ = JOIN($2, $4, $6); }
  ;

field
  : any_dot Ident                                   { $$ = NODE(DlgIdent); }
  | any_dot Identifier                              { $$ = NODE(DlgIdent); }
  ;

any_dot: Dot | WithDot;

list_array: indexed_array | indexed_array "(" ")"   { $$ = $1; };

dialog_text
  : string
  | Ident                                           { $$ = NODE(StrIdent); }
  | Identifier                                      { $$ = NODE(StrIdent); }
  ;

// -------------------------------------------------------------------------------------- Form text

form_head: begin_class Ident Ident              { $$ = {}; parser.Act(ActFormBegin, LAST_SYMBOL); };

begin_class: Begin class_library any_dot;
class_library: VB | Ident | Identifier;

form_properties: form_property Eol | form_properties form_property Eol;

form_property
  : property                                        { $$ = COMPILE(FormProp, $1); }
  | Left "=" const_value                            { $$ = parser.Drop($3); }
  | other_property
  ;

form_controls
  : %empty                                          { $$ = {}; }
  | form_controls form_control Eol
  ;

form_control
  : begin_class control_class control_name Eol control_properties EndStmt
                                                    { $$ = COMPILE(DefControl); }
  ;

control_name: Ident                           { $$ = {}; parser.Act(ActControlName, LAST_SYMBOL); };

control_properties: control_property Eol | control_properties control_property Eol;

control_property
  : property                                        { $$ = COMPILE(CtrlProp, $1); }
  | Left "=" const_value                            { $$ = COMPILE(CtrlLeft, $3); }
  | other_property
  ;

// The number after a colon is an offset into the form's binary file.
property
  : property_name "=" const_value                   { $$ = JOIN($1, $3); }
  | property_name "=" const_value ":" IntegerLiteral
                                                    { $$ = JOIN($1, $3); }
  ;

property_name
  : plain_name
  | Caption                                         { $$ = NODE(DefIdent); }
  ;

other_property
  : Name "=" const_value                            { $$ = parser.Drop($3); }
  | BeginProperty Ident property_class Eol control_properties EndProperty
  ;

property_class: %empty { $$ = {}; } | Clsid;

%%

// The methods of Parser that need the tables or the stack.

namespace talmic {
namespace {

constexpr yytoken_kind_t kTerminals[] = {
#define X(name, text) TOKEN_##name,
    TALMIC_TOKENS(X)
#undef X
};

yytoken_kind_t Terminal(Token token) { return kTerminals[static_cast<size_t>(token)]; }

HRESULT PushTerminal(yypstate* state, yytoken_kind_t terminal, Parser& parser) {
  const NodeList noNodes{};
  switch (yypush_parse(state, terminal, &noNodes, parser)) {
    case YYPUSH_MORE:
      return S_FALSE;
    case 0:
      return S_OK;
    case 1:
      return E_SCRIPT_SYNTAX;
    default:
      return E_SCRIPT_LIMIT;
  }
}

// Tries the reductions on a copy of the stack, as the parser does before it runs any.
bool CanShift(yypstate* yyps, yytoken_kind_t terminal) {
  return yy_lac(yyps->yyesa, &yyps->yyes, &yyps->yyes_capacity, yyps->yyssp,
                YYTRANSLATE(terminal)) == 0;
}

}  // namespace

yypstate* Parser::NewState() { return yypstate_new(); }
void Parser::StateDeleter::operator()(yypstate* state) const { yypstate_delete(state); }

HRESULT Parser::PushToken(Token token) {
  return PushTerminal(m_state.get(), Terminal(token), *this);
}

HRESULT Parser::PushArguments() { return PushTerminal(m_state.get(), TOKEN_Arguments, *this); }

bool Parser::Accepts(Token token) const { return CanShift(m_state.get(), Terminal(token)); }
bool Parser::AcceptsArguments() const { return CanShift(m_state.get(), TOKEN_Arguments); }

const ParseNode* Parser::FindOnStack(NodeKind kind) const {
  for (const NodeList* entry = m_state->yyvsp; entry > m_state->yyvs; --entry) {
    if (entry->pFirst && entry->pFirst->nKind == kind) return entry->pFirst;
  }
  return nullptr;
}

}  // namespace talmic
