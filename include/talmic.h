// Talmic: an embeddable BASIC. This header is all that a host needs, in C or in C++.
//
//     TalContext script;
//     talCreateContextA("Greeter", NULL, NULL, &script);
//     talRegisterOutputCallbackA(script, OnOutput);
//     talAppendTextA(script, "Print \"Hello\"");
//     if (SUCCEEDED(talCompile(script))) talExecute(script);
//     talFreeContext(script);
//
// What holds for every function unless it says otherwise:
//   - It answers E_HANDLE for a context that is not alive, E_INVALIDARG for a pointer that is
//     missing or leads to memory that it cannot read or write (a text without its terminator, a
//     buffer shorter than its size says, a VARIANT, array or object that points nowhere), and
//     E_OUTOFMEMORY when memory runs out. A VARIANT of a type that the library does not read
//     (such as VT_RECORD or VT_LPWSTR), or that refers to a value or holds an array of a type that
//     VARIANTs do not have, gives DISP_E_BADVARTYPE.
//   - A handle that is not null but freed or bogus first shows a modal message box, so a host
//     with nobody at the screen waits there.
//   - It forgets the context's last error on entry, so a context stays usable after a failure.
//   - A name ending in A takes text in the ANSI code page, one ending in W takes UTF-16.
//   - Names of variables and procedures are compared without regard to case.
//   - One thread at a time may use a context. While one is inside, a call from another thread
//     answers E_SCRIPT_BUSY at once and changes nothing; the callbacks' own thread may call in.
//     Different contexts are independent.
//   - What the host passes in is copied during the call, or an object given a reference of its
//     own. The functions that keep a pointer say so: the bindings (talSetGlobal...Ref),
//     talDebugFunction and talScriptEditor.
//   - A text that the engine hands out is its own: it lasts until the callback that receives it
//     returns, or, from talVersion and talGetAttributes, until their next call.

#pragma once

#include <windows.h>

#include <oleauto.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Results ------------------------------------------------------------------------------------

// How a run can end besides with S_OK, an error, or the yield callback's answer.
#define S_SCRIPT_END ((HRESULT)0x00040201)     // The script executed End.
#define S_SCRIPT_PAUSED ((HRESULT)0x00040202)  // It stands at a breakpoint or after a step.

// A numbered run-time error. Others arrive with other HRESULTs; the number of each is in the
// ErrorRecord.
#define E_SCRIPT_RUNTIME ((HRESULT)0x8007065B)

// Refusals of the functions below, and of the compiler.
#define E_SCRIPT_WRONG_STATE ((HRESULT)0x80070649)        // Not compiled, or a nested talCompile.
#define E_SCRIPT_BUSY ((HRESULT)0x800700AA)               // Another thread is inside.
#define E_SCRIPT_LIMIT ((HRESULT)0x80028016)              // A documented limit was passed.
#define E_SCRIPT_NO_PROCEDURE ((HRESULT)0x8007007F)       // Sub or Function not defined.
#define E_SCRIPT_SYMBOL_TABLE_FULL ((HRESULT)0x80070054)  // See talSetSymbolTableSize.
#define E_SCRIPT_INVALID_IMAGE ((HRESULT)0x8007051A)      // Damaged or foreign compiled code.
#define E_SCRIPT_SYNTAX ((HRESULT)0x800401E4)
#define E_SCRIPT_CANNOT_COMPLETE ((HRESULT)0x800703EB)  // The record's detail says why.
#define E_SCRIPT_NEEDS_SUBSCRIPT ((HRESULT)0x80040410)
#define E_SCRIPT_ARRAY_BYVAL ((HRESULT)0x80040411)
#define E_SCRIPT_ASSIGNMENT_NOT_ALLOWED ((HRESULT)0x80040412)
#define E_SCRIPT_TOO_LARGE ((HRESULT)0x80040414)
#define E_SCRIPT_BYREF_STRING ((HRESULT)0x80040415)
#define E_SCRIPT_EXPECTED_ARRAY ((HRESULT)0x80040420)
#define E_SCRIPT_EXIT_OUTSIDE_LOOP ((HRESULT)0x80040421)
#define E_SCRIPT_FUNCTION_REDEFINED ((HRESULT)0x80040422)
#define E_SCRIPT_ILLEGAL_INSTRUCTION ((HRESULT)0x80040423)
#define E_SCRIPT_LABEL_NOT_DEFINED ((HRESULT)0x80040424)
#define E_SCRIPT_TOO_MANY_PARAMETERS ((HRESULT)0x80040425)
#define E_SCRIPT_RECORD_BYVAL ((HRESULT)0x80040426)
#define E_SCRIPT_UNKNOWN_SYSTEM_ERROR ((HRESULT)0x80040427)
#define E_SCRIPT_WRONG_DIMENSIONS ((HRESULT)0x80040428)

// ---- Contexts -----------------------------------------------------------------------------------

// One script with its source, compiled code, variables and callbacks.
typedef struct TalContextRecord* TalContext;

// Makes an empty context. The first 32 characters of `name` title its message boxes. `instance`
// supplies the resources of user dialogs and `owner` owns them; an edit window as owner also shows
// the script's errors, breakpoints and current line. All three may be null.
HRESULT WINAPI talCreateContextA(const char* name, HINSTANCE instance, HWND owner,
                                 TalContext* context);
HRESULT WINAPI talCreateContextW(const wchar_t* name, HINSTANCE instance, HWND owner,
                                 TalContext* context);

// Gives up the handle. The context lives on while the host holds its script dispatch, and, when
// this is called from one of its callbacks, until the call that led there returns.
HRESULT WINAPI talFreeContext(TalContext context);

// One word of the host's own, for finding its data from a callback. Neither function touches the
// last error. For a bad context talGetUserParam returns E_HANDLE as its value, for a busy one
// E_SCRIPT_BUSY.
HRESULT WINAPI talSetUserParam(TalContext context, DWORD_PTR value);
DWORD_PTR WINAPI talGetUserParam(TalContext context);

enum {
  TAL_OPTION_PASS_CONTEXT = 0x01,     // A Declare without Lib gets the context as first argument.
  TAL_OPTION_SCRIPT_ENGINE = 0x02,    // Active Scripting's rules: statements beside procedures.
  TAL_OPTION_CACHE_DISPIDS = 0x04,    // Late-bound calls keep DISPIDs; see talClearDispIDCache.
  TAL_OPTION_REPORT_HANDLED = 0x08,   // Errors are delivered even when On Error takes them.
  TAL_OPTION_LENIENT_NUMBERS = 0x10,  // Any text converts to a number, by its leading digits.
  TAL_OPTION_NAME_ALL_VALUES = 0x20,  // Compiled code names every value.
  TAL_OPTION_PROCEDURES_ONLY = 0x40,  // Executable statements outside procedures are refused.
  TAL_OPTION_ALL = 0x7F
};

// Sets or clears every bit of `mask`, which must hold at least one option, or E_INVALIDARG.
HRESULT WINAPI talSetOption(TalContext context, DWORD mask, BOOL on);

// The font of user dialogs compiled from now on; size 0 means the system's. A face of more than
// 128 characters gives E_SCRIPT_LIMIT, and only the size is taken; a null one, E_INVALIDARG.
HRESULT WINAPI talSetDialogFontA(TalContext context, WORD pointSize, const char* face);
HRESULT WINAPI talSetDialogFontW(TalContext context, WORD pointSize, const wchar_t* face);

// Gives contexts made from now on room for `size` * 1,024 characters of names and
// `size` * 64 + 256 symbols. `size` is 2 to 96, the default; another gives E_INVALIDARG.
HRESULT WINAPI talSetSymbolTableSize(int size);

// The product's name and version as text, and as numbers where the pointers are not null.
const char* WINAPI talVersion(DWORD* major, DWORD* minor);

// ---- Source -------------------------------------------------------------------------------------
//
// A script is up to 511 pieces, numbered from 1 in the order they are added; one more gives
// E_SCRIPT_LIMIT. Errors, breakpoints and stops are placed by piece and line, both from 1.

// Adds a copy of `text`.
HRESULT WINAPI talAppendTextA(TalContext context, const char* text);
HRESULT WINAPI talAppendTextW(TalContext context, const wchar_t* text);

// Adds a file of ANSI text. It must be readable now, and is read by talCompile.
HRESULT WINAPI talAddFileA(TalContext context, const char* path);
HRESULT WINAPI talAddFileW(TalContext context, const wchar_t* path);

// Adds the text of an edit window, which is then read-only until the context is freed. Any other
// window gives E_INVALIDARG.
HRESULT WINAPI talAppendEditWindow(TalContext context, HWND window);

// ---- Compiling and running ----------------------------------------------------------------------

// Compiles the pieces added since the last compile; S_OK when there are none. The first error goes
// to the output callback and is the result.
HRESULT WINAPI talCompile(TalContext context);

// Runs the script from its start, or resumes it when it is paused. A script whose first item is a
// procedure, or that has no statements outside procedures, runs that procedure alone, whatever its
// name, with its parameters missing. The result is S_OK, S_SCRIPT_END, S_SCRIPT_PAUSED, the yield
// callback's answer, or the error that ended the run; E_SCRIPT_WRONG_STATE before a compile has
// succeeded.
HRESULT WINAPI talExecute(TalContext context);

// Calls a procedure of the script, or a built-in, as IDispatch::Invoke would. The number of
// arguments is not checked: a parameter without one is missing (for a Variant, as IsMissing sees
// it; otherwise 0 or empty), and arguments beyond the last parameter are ignored. A named
// argument's DISPID is the place of its parameter, from 0. A VT_BYREF argument of exactly a ByRef
// parameter's type is changed in place. `arguments` and `result` may be null. The result is
// written over `result` without clearing it: pass an empty VARIANT, and clear it after use; a
// failure leaves it as it was. The results are those of talExecute, and E_SCRIPT_NO_PROCEDURE.
// While a run is paused, a call is a run of its own and leaves the paused one as it is: it ends at
// an error rather than pausing there, and when it pauses at a breakpoint it is resumed first, and
// the paused run after it.
// A parameter of a user-defined Type takes a VT_USERDEFINED argument, with or without VT_BYREF,
// whose `byref` points to the host's record: its fields follow each other without padding, each in
// its OLE form (a `String * n` holds its n characters and a terminator), and the procedure works
// on the record in place. Other arguments for it give DISP_E_BADVARTYPE.
HRESULT WINAPI talCallFunctionA(TalContext context, const char* name, DISPPARAMS* arguments,
                                VARIANT* result);
HRESULT WINAPI talCallFunctionW(TalContext context, const wchar_t* name, DISPPARAMS* arguments,
                                VARIANT* result);

// ---- Output and errors --------------------------------------------------------------------------
//
// An error reaches the host twice: as an ErrorRecord to the output callback when it is raised, and
// as the result of the function that was compiling or running.
//   - The result is the error's HRESULT: E_SCRIPT_RUNTIME for most run-time errors, but others too,
//     such as DISP_E_EXCEPTION from Err.Raise or an object, or DISP_E_BADINDEX. The record's
//     `number`, the script's Err.Number, is the one to test. But a negative number that Err.Raise
//     gives arrives cut to its low 16 bits, 0 for a multiple of 65,536, unless it is an HRESULT
//     with a number of its own; `excepInfo->scode` then holds it whole. Err.Raise of 0 or of more
//     than 65,535 fails with error 5.
//   - An error that an On Error of the failing procedure takes is not delivered, unless
//     TAL_OPTION_REPORT_HANDLED is set; `onError` is then TRUE. An error that only a calling
//     procedure's On Error takes is delivered first, with `onError` FALSE, and the run goes on in
//     that handler.
//   - A `message` may name no line: a syntax error's is "Compile error:", an empty line and
//     "Syntax error". The record always says where: show the file of its `piece`, its `line` and
//     its `message`.
//   - Functions that are not running a script report too, with line 0: for example a global that
//     does not convert.

// What an ErrorRecord holds.
enum {
  TAL_KIND_MESSAGE = 0,  // A line of Print output.
  TAL_KIND_ERROR = 1,
  TAL_KIND_SYMBOL_ERROR = 2,  // An error about the symbol or token in `detail`.
  TAL_KIND_RUNTIME_ERROR = 3
};

// An error or a line of output. Its texts last only as long as the callback; the ANSI callback
// reads them through `detailA` and `messageA`.
typedef struct ErrorRecord {
  TalContext context;
  WORD kind;
  HRESULT hresult;  // S_OK for a message.
  union {           // The offending symbol, the tokens expected, or other particulars.
    const wchar_t* detail;
    const char* detailA;
  };
  WORD piece;
  DWORD line;   // 0 when unknown.
  WORD column;  // Where the token of a syntax error begins, from 0, and how long it is.
  WORD length;
  WORD number;  // The run-time error number; 0 while compiling.
  union {       // The whole text, ready to be shown.
    const wchar_t* message;
    const char* messageA;
  };
  BOOL onError;          // An On Error statement was in force.
  EXCEPINFO* excepInfo;  // What the object said, when `hresult` is DISP_E_EXCEPTION.
} ErrorRecord;

// The output callback's answer. Only the last two change what happens next.
typedef int ErrorAction;
enum {
  TAL_ACTION_CONTINUE = 0,
  TAL_ACTION_END = 1,      // The same as TAL_ACTION_CONTINUE.
  TAL_ACTION_DEBUG = 3,    // Pause at the failing instruction, which runs again on resuming.
  TAL_ACTION_SHOW_BOX = 4  // Show the built-in box, as when there is no callback.
};

// Makes the running script fail, from inside a callback: with run-time error `number` when `hr` is
// E_SCRIPT_RUNTIME, otherwise with `hr`. `detail` may be null. Answers S_OK, outside a callback
// too: nothing runs there to fail, and the output callback gets the error, numbered 0 before the
// first compile.
HRESULT WINAPI talSetErrorCodeA(TalContext context, HRESULT hr, short number, const char* detail);
HRESULT WINAPI talSetErrorCodeW(TalContext context, HRESULT hr, short number,
                                const wchar_t* detail);

// ---- Callbacks ----------------------------------------------------------------------------------
//
// Callbacks run on the thread that compiles or runs, and may call any function here. They must
// return: the library cannot catch a host's exception. Registering null removes one. When both
// forms are registered only the wide one is called. From a callback, talExecute and
// talCallFunction start nested runs, but talCompile with new text answers E_SCRIPT_WRONG_STATE.

// Receives every error and every line of Print output. A line ends at its first NUL character.
typedef ErrorAction(CALLBACK* OutputCallback)(ErrorRecord* record);
HRESULT WINAPI talRegisterOutputCallbackA(TalContext context, OutputCallback callback);
HRESULT WINAPI talRegisterOutputCallbackW(TalContext context, OutputCallback callback);

// Carries out calls of procedures that the script never defines; a failure becomes a run-time
// error. While it is registered the compiler accepts such calls. A name of a built-in, such as
// Hex, calls the built-in and never comes here.
typedef HRESULT(CALLBACK* UndefFuncCallbackA)(TalContext context, const char* name,
                                              DISPPARAMS* arguments, VARIANT* result);
typedef HRESULT(CALLBACK* UndefFuncCallbackW)(TalContext context, const wchar_t* name,
                                              DISPPARAMS* arguments, VARIANT* result);
HRESULT WINAPI talRegisterUndefFuncCallbackA(TalContext context, UndefFuncCallbackA callback);
HRESULT WINAPI talRegisterUndefFuncCallbackW(TalContext context, UndefFuncCallbackW callback);

// Asked by the compiler about a name it does not know. S_OK makes it a global, which the wide form
// can give a first `value`; any other answer leaves it unknown.
typedef HRESULT(CALLBACK* UndefVarCallbackA)(TalContext context, const char* name);
typedef HRESULT(CALLBACK* UndefVarCallbackW)(TalContext context, const wchar_t* name,
                                             VARIANT* value);
HRESULT WINAPI talRegisterUndefVarCallbackA(TalContext context, UndefVarCallbackA callback);
HRESULT WINAPI talRegisterUndefVarCallbackW(TalContext context, UndefVarCallbackW callback);

// Told of each Sub and Function compiled. The types of ByRef parameters carry VT_BYREF.
typedef void(CALLBACK* ParseFuncCallbackA)(TalContext context, int piece, int line,
                                           const char* name, VARTYPE resultType,
                                           const VARTYPE* parameterTypes, int parameterCount);
typedef void(CALLBACK* ParseFuncCallbackW)(TalContext context, int piece, int line,
                                           const wchar_t* name, VARTYPE resultType,
                                           const VARTYPE* parameterTypes, int parameterCount);
HRESULT WINAPI talRegisterParseFuncCallbackA(TalContext context, ParseFuncCallbackA callback);
HRESULT WINAPI talRegisterParseFuncCallbackW(TalContext context, ParseFuncCallbackW callback);

// Told of each variable that Dim or Global declares outside a procedure.
typedef void(CALLBACK* DimVarCallbackA)(TalContext context, const char* name);
typedef void(CALLBACK* DimVarCallbackW)(TalContext context, const wchar_t* name, VARTYPE type);
HRESULT WINAPI talRegisterDimVarCallbackA(TalContext context, DimVarCallbackA callback);
HRESULT WINAPI talRegisterDimVarCallbackW(TalContext context, DimVarCallbackW callback);

// Asked once for the address of a function declared without Lib; null when there is none.
typedef FARPROC(CALLBACK* GetProcAddrCallbackA)(TalContext context, const char* name);
typedef FARPROC(CALLBACK* GetProcAddrCallbackW)(TalContext context, const wchar_t* name);
HRESULT WINAPI talRegisterGetProcAddrCallbackA(TalContext context, GetProcAddrCallbackA callback);
HRESULT WINAPI talRegisterGetProcAddrCallbackW(TalContext context, GetProcAddrCallbackW callback);

// Polled when a run starts and in every loop, except inside an error handler. Any answer but S_OK
// ends the run and becomes its result.
typedef HRESULT(CALLBACK* YieldCallback)(TalContext context);
HRESULT WINAPI talRegisterYieldCallback(TalContext context, YieldCallback callback);

// ---- Global variables ---------------------------------------------------------------------------
//
// Globals exist once the script is compiled. While a run is paused and nothing runs, the paused
// procedure's locals are found too, and first. An unknown name gives DISP_E_UNKNOWNNAME.

// Assigns to a global, converting to its type. When the value does not convert the answer is
// E_FAIL and the record has run-time error 6 or 13.
HRESULT WINAPI talSetGlobalIntegerVarA(TalContext context, const char* name, short value);
HRESULT WINAPI talSetGlobalIntegerVarW(TalContext context, const wchar_t* name, short value);
HRESULT WINAPI talSetGlobalBooleanVarA(TalContext context, const char* name, VARIANT_BOOL value);
HRESULT WINAPI talSetGlobalBooleanVarW(TalContext context, const wchar_t* name, VARIANT_BOOL value);
HRESULT WINAPI talSetGlobalLongVarA(TalContext context, const char* name, LONG value);
HRESULT WINAPI talSetGlobalLongVarW(TalContext context, const wchar_t* name, LONG value);
HRESULT WINAPI talSetGlobalSingleVarA(TalContext context, const char* name, float value);
HRESULT WINAPI talSetGlobalSingleVarW(TalContext context, const wchar_t* name, float value);
HRESULT WINAPI talSetGlobalDoubleVarA(TalContext context, const char* name, double value);
HRESULT WINAPI talSetGlobalDoubleVarW(TalContext context, const wchar_t* name, double value);
HRESULT WINAPI talSetGlobalStringVarA(TalContext context, const char* name, const char* value);
HRESULT WINAPI talSetGlobalStringVarW(TalContext context, const wchar_t* name,
                                      const wchar_t* value);
HRESULT WINAPI talSetGlobalVariantVarA(TalContext context, const char* name, VARIANT value);
HRESULT WINAPI talSetGlobalVariantVarW(TalContext context, const wchar_t* name, VARIANT value);

// Assigns an object, to which the script takes a reference of its own. The wide form creates a
// name that does not exist yet: this is how a host offers its objects before compiling.
HRESULT WINAPI talSetGlobalObjectVarA(TalContext context, const char* name, IDispatch* value);
HRESULT WINAPI talSetGlobalObjectVarW(TalContext context, const wchar_t* name, IDispatch* value);

// Reads a global, converted to the type asked for. When it does not convert the answer is
// E_SCRIPT_RUNTIME, unlike the setters', with error 6 or 13 in the record, and `value` is 0.
HRESULT WINAPI talGetGlobalIntegerVarA(TalContext context, const char* name, short* value);
HRESULT WINAPI talGetGlobalIntegerVarW(TalContext context, const wchar_t* name, short* value);
HRESULT WINAPI talGetGlobalBooleanVarA(TalContext context, const char* name, VARIANT_BOOL* value);
HRESULT WINAPI talGetGlobalBooleanVarW(TalContext context, const wchar_t* name,
                                       VARIANT_BOOL* value);
HRESULT WINAPI talGetGlobalLongVarA(TalContext context, const char* name, LONG* value);
HRESULT WINAPI talGetGlobalLongVarW(TalContext context, const wchar_t* name, LONG* value);
HRESULT WINAPI talGetGlobalSingleVarA(TalContext context, const char* name, float* value);
HRESULT WINAPI talGetGlobalSingleVarW(TalContext context, const wchar_t* name, float* value);
HRESULT WINAPI talGetGlobalDoubleVarA(TalContext context, const char* name, double* value);
HRESULT WINAPI talGetGlobalDoubleVarW(TalContext context, const wchar_t* name, double* value);

// Copies a global into an initialised VARIANT, which the host clears.
HRESULT WINAPI talGetGlobalVariantVarA(TalContext context, const char* name, VARIANT* value);
HRESULT WINAPI talGetGlobalVariantVarW(TalContext context, const wchar_t* name, VARIANT* value);

// Reads a variable, or an element written `name(index)`, as text; E_INVALIDARG when it has none.
// But `name(index)` with an unknown `name` answers S_OK and that text itself, trimmed. Like strncpy
// it cuts silently: a text that fills `size` characters gets no terminator.
HRESULT WINAPI talGetGlobalStringVarA(TalContext context, const char* name, char* buffer, int size);
HRESULT WINAPI talGetGlobalStringVarW(TalContext context, const wchar_t* name, wchar_t* buffer,
                                      int size);

// The same text, always terminated; ERROR_INSUFFICIENT_BUFFER, as an HRESULT, when it was cut.
HRESULT WINAPI talGetVarValueStringA(TalContext context, const char* name, char* buffer, int size);
HRESULT WINAPI talGetVarValueStringW(TalContext context, const wchar_t* name, wchar_t* buffer,
                                     int size);

// Writes and reads an element as SafeArrayPutElement and SafeArrayGetElement do;
// DISP_E_TYPEMISMATCH when the global is not an array, or its records hold more than numbers and
// fixed-length texts.
HRESULT WINAPI talSetGlobalArrayElementA(TalContext context, const char* name, LONG* indexes,
                                         void* value);
HRESULT WINAPI talSetGlobalArrayElementW(TalContext context, const wchar_t* name, LONG* indexes,
                                         void* value);
HRESULT WINAPI talGetGlobalArrayElementA(TalContext context, const char* name, LONG* indexes,
                                         void* value);
HRESULT WINAPI talGetGlobalArrayElementW(TalContext context, const wchar_t* name, LONG* indexes,
                                         void* value);

// Binds a global to the host's own variable, which the script then reads and writes in place. It
// must outlive the binding, which lasts until the next one or the end of the context: storage that
// is null or cannot be written is refused with E_INVALIDARG, and the global stays as it was.
// DISP_E_TYPEMISMATCH when the global is declared with another type; but from a VARIANT such a
// global takes the value once.
//
// What the variable holds is always the host's. A BSTR, object, VARIANT or array may be empty at
// first; a null BSTR reads as the empty text. An assignment in the script releases the old value
// and stores one of the engine's making, such as a new BSTR, which the host frees once the binding
// is over: freeing the context does not. Of an array of a user-defined Type, SafeArrayDestroy
// frees the records but not the texts, objects and Variants in their fields, so such an array is
// best bound only when its Type holds numbers alone.
HRESULT WINAPI talSetGlobalIntegerRefA(TalContext context, const char* name, short* storage);
HRESULT WINAPI talSetGlobalIntegerRefW(TalContext context, const wchar_t* name, short* storage);
HRESULT WINAPI talSetGlobalBooleanRefA(TalContext context, const char* name, VARIANT_BOOL* storage);
HRESULT WINAPI talSetGlobalBooleanRefW(TalContext context, const wchar_t* name,
                                       VARIANT_BOOL* storage);
HRESULT WINAPI talSetGlobalLongRefA(TalContext context, const char* name, LONG* storage);
HRESULT WINAPI talSetGlobalLongRefW(TalContext context, const wchar_t* name, LONG* storage);
HRESULT WINAPI talSetGlobalSingleRefA(TalContext context, const char* name, float* storage);
HRESULT WINAPI talSetGlobalSingleRefW(TalContext context, const wchar_t* name, float* storage);
HRESULT WINAPI talSetGlobalDoubleRefA(TalContext context, const char* name, double* storage);
HRESULT WINAPI talSetGlobalDoubleRefW(TalContext context, const wchar_t* name, double* storage);
HRESULT WINAPI talSetGlobalStringRefA(TalContext context, const char* name, BSTR* storage);
HRESULT WINAPI talSetGlobalStringRefW(TalContext context, const wchar_t* name, BSTR* storage);
HRESULT WINAPI talSetGlobalObjectRefA(TalContext context, const char* name, IDispatch** storage);
HRESULT WINAPI talSetGlobalObjectRefW(TalContext context, const wchar_t* name, IDispatch** storage);
HRESULT WINAPI talSetGlobalVariantRefA(TalContext context, const char* name, VARIANT* storage);
HRESULT WINAPI talSetGlobalVariantRefW(TalContext context, const wchar_t* name, VARIANT* storage);
HRESULT WINAPI talSetGlobalArrayRefA(TalContext context, const char* name, SAFEARRAY** storage);
HRESULT WINAPI talSetGlobalArrayRefW(TalContext context, const wchar_t* name, SAFEARRAY** storage);

// Binds a `String * n` global to a buffer of n characters and a terminator. A script's text is
// wide, so the ANSI form binds nothing and answers E_FAIL.
HRESULT WINAPI talSetGlobalFixedStringRefA(TalContext context, const char* name, char* buffer);
HRESULT WINAPI talSetGlobalFixedStringRefW(TalContext context, const wchar_t* name,
                                           wchar_t* buffer);

// ---- Objects and type libraries -----------------------------------------------------------------

// Lets the script use the constants and classes of a type library. A context takes one; a second
// gives E_SCRIPT_LIMIT. A file that does not load gives LoadTypeLibEx's failure, such as
// TYPE_E_CANTLOADLIBRARY.
HRESULT WINAPI talAddTypeLibReference(TalContext context, ITypeLib* library);
HRESULT WINAPI talAddTypeLibFileRefA(TalContext context, const char* path, DWORD reserved);
HRESULT WINAPI talAddTypeLibFileRefW(TalContext context, const wchar_t* path, DWORD reserved);

// Sets the object whose members the script uses without naming it; null removes it. The context
// takes over one reference from the caller. Call it before compiling.
HRESULT WINAPI talSetDefaultDispatch(TalContext context, DWORD reserved, IDispatch* object);

// An object whose methods are the compiled script's procedures. It keeps the context alive until
// the caller releases it. A procedure's run-time error comes to a caller that passes an EXCEPINFO
// as DISP_E_EXCEPTION, with the error's number in `scode`. E_SCRIPT_WRONG_STATE before compiling.
// Its methods refuse a pointer that leads nowhere with E_INVALIDARG, as the functions do; a null
// out pointer of QueryInterface, GetTypeInfoCount or GetTypeInfo is E_POINTER.
HRESULT WINAPI talGetScriptDispatch(TalContext context, IDispatch** dispatch);

// Makes every late-bound call ask its object for the member's DISPID again.
HRESULT WINAPI talClearDispIDCache(TalContext context);

// Shows an HTML file as a modal dialog. `options` may be null. A file that cannot be read gives its
// Win32 error as an HRESULT, such as HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); otherwise the
// answer is the dialog's.
HRESULT WINAPI talShowHTMLDialogW(const wchar_t* path, const wchar_t* options);

// ---- Compiled code ------------------------------------------------------------------------------
//
// The image of a compiled context can be loaded into a new context in place of source; one that
// has code or named objects already gives E_FAIL. A damaged image gives E_SCRIPT_INVALID_IMAGE.
// A script that no image can hold gives E_SCRIPT_CANNOT_COMPLETE, and the record says why. The
// state is not checked: a context never compiled saves an image that has no code to run.

// A buffer smaller than the size gives E_SCRIPT_LIMIT.
HRESULT WINAPI talGetCompiledCodeSize(TalContext context, DWORD* size);
HRESULT WINAPI talGetCompiledCode(TalContext context, void* buffer, DWORD size);

// Takes no size: the image says how long it is, and `image` must hold all of it.
HRESULT WINAPI talSetCompiledCode(TalContext context, const void* image);
HRESULT WINAPI talSaveCompiledCodeA(TalContext context, const char* path);
HRESULT WINAPI talSaveCompiledCodeW(TalContext context, const wchar_t* path);
HRESULT WINAPI talLoadCompiledCodeA(TalContext context, const char* path);
HRESULT WINAPI talLoadCompiledCodeW(TalContext context, const wchar_t* path);

// ---- Debugging ----------------------------------------------------------------------------------

// Stands for the piece that talAppendEditWindow added.
enum { TAL_EDIT_WINDOW_PIECE = -1 };

// E_SCRIPT_WRONG_STATE before compiling; E_FAIL for a line without code.
HRESULT WINAPI talSetBreakpoint(TalContext context, int piece, int line);
HRESULT WINAPI talClearBreakpoint(TalContext context, int piece, int line);

// Start or resume a run: to the next line of this procedure, to the next line anywhere, or to the
// next breakpoint. With S_SCRIPT_PAUSED they tell where it stands, otherwise -1 and -1; the
// pointers may be null. Such a run allows 20 levels of calls and GoSubs. After an error that no
// handler took it stays at the failing instruction, to be resumed or reset. Like talExecute they
// answer E_SCRIPT_WRONG_STATE before a compile has succeeded.
HRESULT WINAPI talDebugStep(TalContext context, int* piece, int* line);
HRESULT WINAPI talDebugStepInto(TalContext context, int* piece, int* line);
HRESULT WINAPI talDebugGo(TalContext context, int* piece, int* line);

// Calls a procedure as talCallFunction does, and pauses at its first line. Arguments passed by
// reference must last until the run ends; the value of a Function is not delivered.
HRESULT WINAPI talDebugFunctionA(TalContext context, const char* name, DISPPARAMS* arguments,
                                 VARIANT* result, int* piece, int* line);
HRESULT WINAPI talDebugFunctionW(TalContext context, const wchar_t* name, DISPPARAMS* arguments,
                                 VARIANT* result, int* piece, int* line);

// Abandons a paused run, so that the next one starts from the beginning.
HRESULT WINAPI talDebugReset(TalContext context);

// Where a run stands.
typedef struct RuntimeInfo {
  DWORD reserved;  // Left as it is.
  DWORD instruction;
  DWORD piece;
  DWORD line;
} RuntimeInfo;

// E_SCRIPT_WRONG_STATE when nothing has run yet.
HRESULT WINAPI talGetRuntimeInfo(TalContext context, RuntimeInfo* info, DWORD reserved);

// For a host that shows the current line: `clear` is called when a run starts or resumes and `set`
// when it pauses, or at once when it is paused already. `window` is the context's owner.
typedef void(CALLBACK* ClearDebugCursorCallback)(TalContext context, HWND window);
typedef void(CALLBACK* SetDebugCursorCallback)(TalContext context, HWND window, int piece,
                                               int line);
HRESULT WINAPI talRegisterDebugCursorCallbacks(TalContext context, ClearDebugCursorCallback clear,
                                               SetDebugCursorCallback set);

// Reserved: `callback` must not be null and is never called. Leaves the last error alone.
typedef void(CALLBACK* EnumTokensCallback)(void);
HRESULT WINAPI talEnumValidTokensW(TalContext context, EnumTokensCallback callback, DWORD reserved1,
                                   DWORD reserved2);

// ---- The editor ---------------------------------------------------------------------------------

// The window class of the edit window: a rich-edit control that colours and debugs scripts.
#define TAL_EDIT_CLASSA "TalmicEdit42"
#define TAL_EDIT_CLASSW L"TalmicEdit42"

// Registers that class; harmless when repeated. `flags` must be 0, or E_INVALIDARG.
HRESULT WINAPI talInitTalmicEdit(DWORD flags);

// Whether the class of `window` is TAL_EDIT_CLASSA, or begins with "ATL:" as those of ATL's windows
// do. The editor control's own window is not an edit window; the one inside it is.
BOOL WINAPI talIsEditWindow(HWND window);

// The classes of tokens, each with its own colour in an edit window.
enum {
  TAL_TOKEN_OTHER = 0,
  TAL_TOKEN_KEYWORD = 1,
  TAL_TOKEN_COMMENT = 2,
  TAL_TOKEN_FUNCTION = 3,
  TAL_TOKEN_AS = 4,
  TAL_TOKEN_NUMBER = 5,
  TAL_TOKEN_STRING = 6
};

// Classifies the first token of `text`, for a host that colours scripts itself. A keyword or
// function also gives its proper spelling in `name` and its number in `index`, and a function how
// to call it in `syntax`; those two may be null. The texts last until the next call.
// E_SCRIPT_SYNTAX when no token begins with the first character.
HRESULT WINAPI talGetAttributes(const char* text, int length, WORD* tokenClass, WORD* tokenLength,
                                const char** name, DWORD* index, const char** syntax);

// How the editor sets up the context of each run. Every field but `cbSize` may be zero. The editor
// uses the record, and writes to it, for as long as it is open.
typedef struct ScriptEditorParams {
  DWORD cbSize;           // sizeof(ScriptEditorParams).
  const char* pszName;    // For talCreateContext.
  DWORD_PTR dwUserParam;  // For talSetUserParam.
  DWORD dwOptions;        // For talSetOption.
  union {                 // The second with TAL_EDITOR_WIDE_CALLBACKS.
    GetProcAddrCallbackA pfnGetProcAddr;
    GetProcAddrCallbackW pfnGetProcAddrW;
  };
  OutputCallback pfnOutput;
  UndefFuncCallbackA pfnUndefFunc;
  IDispatch* pDispatch;  // For talSetDefaultDispatch; null once the editor has closed.
  const char* pszText;   // Compiled in front of the window's text.
  HRESULT(CALLBACK* pfnAfterCompile)(TalContext context);  // A failure fails the compile.
  void(CALLBACK* pfnEndRun)(TalContext context);           // The context is about to be freed.
  HRESULT(CALLBACK* pfnAbout)(HWND frame, DLGPROC about);  // S_OK: the host showed its own box.
  char szFile[MAX_PATH];   // The file to open, then always the current file.
  const char* pszTypeLib;  // A type library for the script, the colouring and the call tips.
} ScriptEditorParams;

enum {
  TAL_EDITOR_SHOW_FAILURES = 0x1,  // Report failures to start in message boxes.
  TAL_EDITOR_WIDE_CALLBACKS = 0x2  // `pfnOutput` and `pfnGetProcAddrW` take wide text.
};

// Opens the script editor and returns when the user closes it. `file` is opened unless `params`
// names one; both may be null. `showCommand` is as for ShowWindow. The editor opens once at a time:
// while it is open, or talStartScript runs, the answer is HRESULT_FROM_WIN32(ERROR_BUSY). A record
// or file name that cannot be read gives E_INVALIDARG, and a name of MAX_PATH characters or more
// HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE).
HRESULT WINAPI talScriptEditor(ScriptEditorParams* params, const char* file, int showCommand,
                               DWORD flags);

// Runs the text of the host's own edit window as the editor's Start command does, or resumes it
// after S_SCRIPT_PAUSED. `params` may be null. The answer is that of the compile or the run;
// E_INVALIDARG for a record that cannot be read or a window that is no edit window, and
// HRESULT_FROM_WIN32(ERROR_BUSY) from inside its own run, as from its callbacks.
HRESULT WINAPI talStartScript(ScriptEditorParams* params, HWND editWindow, DWORD reserved);

#ifdef __cplusplus
}
#endif
