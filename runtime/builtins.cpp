// The table of the built-ins, and their registration.
#include "runtime/builtins.h"

#include "core/errors/err.h"
#include "runtime/builtin.h"
#include "runtime/builtins/arrays.h"
#include "runtime/builtins/dates.h"
#include "runtime/builtins/file_io.h"
#include "runtime/builtins/file_system.h"
#include "runtime/builtins/formats.h"
#include "runtime/builtins/interaction.h"
#include "runtime/builtins/numbers.h"
#include "runtime/builtins/objects.h"
#include "runtime/builtins/texts.h"
#include "runtime/builtins/types.h"
#include "runtime/dialog/dialog_builtins.h"

namespace talmic {
namespace builtins {
namespace {

// Compiled images name the built-ins by their slots, so this order is part of the image format.
// The number is that of the arguments a call must have. A name that begins with an underscore is
// out of a script's reach: the code generator calls it for a statement or an operator.
constexpr Builtin kTable[] = {
    Define<Array>(L"Array"),
    Define<Beep>(L"Beep"),
    Define<Today>(L"Date"),
    Define<DlgHWND>(L"DlgHWND"),
    Define<DlgFocus>(L"DlgFocus"),
    Define<InputFields>(L"_InputStmt"),
    Define<InStr, FindDirectly>(L"InStr"),
    Define<Now>(L"Now"),
    Define<Timer>(L"Timer"),
    Define<Close>(L"Close"),
    Define<PrintToFile>(L"_FPrint"),
    Define<Write>(L"Write"),
    Define<Print>(L"Print"),
    Define<Time>(L"Time"),
    Define<Choose>(L"Choose"),
    Define<Chr, Chr>(L"Chr"),
    Define<Convert<int16_t>, Convert<int16_t>>(L"CInt"),
    Define<CVErr>(L"CVErr"),
    Define<Get>(L"Get"),
    Define<Eof>(L"EOF"),
    Define<LineInput>(L"_LineInput"),
    Define<Lof>(L"LOF"),
    Define<Put>(L"Put"),
    Define<Seek>(L"Seek"),
    Define<Input>(L"Input"),
    Define<MonthName>(L"MonthName"),
    Define<DateSerial>(L"DateSerial"),
    Define<Rgb>(L"RGB"),
    Define<TimeSerial>(L"TimeSerial"),
    Define<WeekdayName>(L"WeekdayName"),
    Define<SeekTo>(L"_SeekStmt"),
    Define<Space>(L"Space", 1),
    Define<Repeat>(L"String", 1),
    Define<Convert<int32_t>, Convert<int32_t>>(L"CLng", 1),
    Define<Asc, Asc>(L"Asc", 1),
    Define<ChDir>(L"ChDir"),
    Define<ChDrive>(L"ChDrive"),
    Define<CreateObject>(L"CreateObject", 1),
    Define<NewObject>(L"_NewObject", 2),
    Define<Convert<std::wstring_view>>(L"CStr", 1),
    Define<CurDir>(L"CurDir"),
    Define<DlgControlID>(L"DlgControlID"),
    Define<FileLen>(L"FileLen"),
    Define<GetAttr>(L"GetAttr"),
    Define<Kill>(L"Kill"),
    Define<MkDir>(L"MkDir", 1),
    Define<RmDir>(L"RmDir", 1),
    Define<UCase, UCase>(L"UCase", 1),
    Define<LCase, LCase>(L"LCase", 1),
    Define<LTrim, LTrim>(L"LTrim", 1),
    Define<RTrim, RTrim>(L"RTrim", 1),
    Define<ScriptEditor>(L"ScriptEditor"),
    Define<Str>(L"Str", 1),
    Define<Trim, Trim>(L"Trim"),
    Define<StrReverse>(L"StrReverse"),
    Define<FileCopy>(L"FileCopy"),
    Define<OpenObject>(L"GetObject"),
    Define<Rename>(L"Name"),
    Define<StrComp>(L"StrComp"),
    Define<InputBox>(L"InputBox"),
    Define<Dir>(L"Dir"),
    Define<RtlSendKeys>(L"SendKeys"),
    Define<SetAttr>(L"SetAttr"),
    Define<Shell>(L"Shell"),
    Define<MsgBox>(L"MsgBox", 1),
    Define<DateDiff>(L"DateDiff", 3),
    Define<Left, Left>(L"Left"),
    Define<Right, Right>(L"Right"),
    Define<Mid, PartOf>(L"Mid"),
    Define<Open>(L"Open"),
    Define<ShowHtmlDialog>(L"HTMLDialog"),
    Define<Abs, AbsOfNumber>(L"Abs", 1),
    Define<Convert<Value>>(L"CVar", 1),
    Define<Erase>(L"Erase"),
    Define<IsArray>(L"IsArray", 1),
    Define<IsDate>(L"IsDate", 1),
    Define<HasType<VT_EMPTY>>(L"IsEmpty", 1),
    Define<IsMissing>(L"IsMissing", 1),
    Define<HasType<VT_NULL>>(L"IsNull", 1),
    Define<IsNumeric>(L"IsNumeric", 1),
    Define<HasType<VT_DISPATCH>>(L"IsObject", 1),
    Define<Len, LengthOfText>(L"Len", 1),
    Define<TypeName>(L"TypeName", 1),
    Define<VarType>(L"VarType", 1),
    Define<AppActivate>(L"AppActivate"),
    Define<DlgListBoxArray>(L"DlgListBoxArray"),
    Define<DlgValue>(L"DlgValue"),
    Define<LBound, LowerBoundShortcut>(L"LBound", 1),
    Define<UBound, UpperBoundShortcut>(L"UBound", 1),
    Define<DlgSetPicture>(L"DlgSetPicture"),
    Define<DlgText>(L"DlgText"),
    Define<Format>(L"Format"),
    Define<DlgControlHWND>(L"DlgControlHWND"),
    Define<DlgEnable>(L"DlgEnable"),
    Define<DlgVisible>(L"DlgVisible"),
    Define<Convert<OleDate>>(L"CDate", 1),
    Define<Day>(L"Day", 1),
    Define<WeekDay>(L"WeekDay", 1),
    Define<Month>(L"Month", 1),
    Define<Year>(L"Year", 1),
    Define<Second>(L"Second", 1),
    Define<Minute>(L"Minute", 1),
    Define<Hour>(L"Hour", 1),
    Define<DateValue>(L"DateValue", 1),
    Define<TimeValue>(L"TimeValue", 1),
    Define<Convert<float>>(L"CSng"),
    Define<Rnd, RandomNumber>(L"Rnd"),
    Define<Atn, Atn>(L"Atn", 1),
    Define<Convert<double>, Convert<double>>(L"CDbl", 1),
    Define<Cos, Cos>(L"Cos", 1),
    Define<Exp, Exp>(L"Exp", 1),
    Define<Fix, WholePart>(L"Fix", 1),
    Define<Hex>(L"Hex", 1),
    Define<Int, WholeBelow>(L"Int", 1),
    Define<Log, Log>(L"Log", 1),
    Define<Oct>(L"Oct", 1),
    Define<Randomize>(L"Randomize"),
    Define<Sin, Sin>(L"Sin", 1),
    Define<Sgn, Sgn>(L"Sgn", 1),
    Define<Sqr, Sqr>(L"Sqr", 1),
    Define<Tan, Tan>(L"Tan", 1),
    Define<Convert<double>>(L"Val", 1),
    Define<Convert<bool>>(L"CBool"),
    Define<ReDim>(L"ReDim"),
    Define<Dialog>(L"Dialog"),
    Define<FormatCurrency>(L"FormatCurrency"),
    Define<FormatDateTime>(L"FormatDateTime"),
    Define<FormatNumber>(L"FormatNumber"),
    Define<FormatPercent>(L"FormatPercent"),
    Define<Round>(L"Round"),
};
static_assert(std::size(kTable) == 130);

}  // namespace
}  // namespace builtins

namespace {

constexpr int16_t kMajorVersion = 4;
constexpr int16_t kMinorVersion = 230;

// Even the smallest symbol table has room for the predefined names. A keyword stays one.
SymbolRecord& DefineName(Context& ctx, std::wstring_view name, Token kind) {
  SymbolRecord& symbol = *ctx.symbols.Intern(name, kind);
  if (!symbol.IsKeyword()) symbol.kind = kind;
  return symbol;
}

int DefineConstant(Context& ctx, std::wstring_view name, const Value& value,
                   Token kind = Token::DeclaredConstName) {
  SymbolRecord& symbol = DefineName(ctx, name, kind);
  symbol.nSlot = ctx.store.AddLiteral(value, symbol.nSelf);
  symbol.vType = ctx.store[symbol.nSlot].GetType();
  return symbol.nSlot;
}

void DefineFreeFile(Context& ctx) {
  SymbolRecord& symbol = DefineName(ctx, L"FreeFile", Token::Identifier);
  symbol.vType = VT_I2;
  symbol.nSlot = ctx.store.AddSlot(VT_I2, symbol.nSelf);
  ctx.store[symbol.nSlot].BindToHost(VT_I2, &ctx.nFreeFile);
}

void DefineBuiltinFunction(Context& ctx, const Builtin& builtin) {
  SymbolRecord& symbol = DefineName(ctx, builtin.name, Token::DeclaredFuncName);
  symbol.nSlot = ctx.store.AddProcedure(builtin.name, symbol.nSelf);

  ProcedureDesc& desc = *ctx.store[symbol.nSlot].GetProcedure();
  desc.kind = ProcedureKind::Builtin;
  desc.pfnHandler = builtin.pfnHandler;
  desc.pfnShortcut = builtin.pfnShortcut;
  desc.resultType = builtin.resultType;
  desc.nFirstOptional = builtin.nMinArguments;
  desc.params.reserve(builtin.params.size());
  for (const VARTYPE type : builtin.params) {
    desc.params.push_back({.type = type, .bByVal = type != VT_VARIANT});
  }
}

}  // namespace

HRESULT RegisterBuiltins(Context& ctx) {
  ctx.nDefaultSlot = ctx.store.AddSlot(VT_DISPATCH, Variable::kUnnamed);
  DefineFreeFile(ctx);
  DefineConstant(ctx, L"ScriptEngine", Value::Chars(L"Talmic"));
  DefineConstant(ctx, L"ScriptEngineMajorVersion", Value::Integer(kMajorVersion));
  DefineConstant(ctx, L"ScriptEngineMinorVersion", Value::Integer(kMinorVersion));
  DefineConstant(ctx, L"True", Value::Boolean(true));
  DefineConstant(ctx, L"False", Value::Boolean(false));

  for (const Builtin& builtin : builtins::kTable) DefineBuiltinFunction(ctx, builtin);

  ctx.nEmptySlot = DefineConstant(ctx, L"Empty", Value{});
  DefineConstant(ctx, L"Null", Value::Null());
  DefineConstant(ctx, L"Nothing", Value::Object(nullptr));

  ctx.pErr = MakeComObject<Err>();
  DefineConstant(ctx, L"Err", Value::Object(ctx.pErr.Get()), Token::DeclaredObjName);
  ctx.nFirstUserSlot = ctx.store.Count();
  return ctx.Status();
}

}  // namespace talmic
