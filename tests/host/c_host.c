/*
 * Drives the talmic.h interface from plain C, one scenario per exported function. A scenario gets
 * its script from NewScript, which also empties g_log; the callbacks then append to g_log, and
 * Logged compares the whole text, so order and number of calls count as much as content. The
 * debugging scenario keeps the cursor position in g_cursorLine besides. A failed CHECK is reported
 * and the scenario runs on. Since the log and the cursor are shared statics, two scenarios must
 * not run at the same time.
 */
#include "tests/host/c_host.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "talmic.h"

// What the callbacks have been told, one entry after the other.
static char g_log[2048];

// Being an expression, it fits wherever a statement does. It does not return from the function, so
// the lines after a failed check still run. The log is handed over as it stands at that moment.
#define CHECK(condition) \
  ((condition) ? (void)0 : ReportFailedCheck(__FILE__, __LINE__, #condition, g_log))

// Appends at the terminator. At most 2047 characters are in use, so at least one byte is left for
// vsnprintf, which cuts what does not fit and still terminates the text.
static void Log(const char* format, ...) {
  const size_t used = strlen(g_log);
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(g_log + used, sizeof g_log - used, format, arguments);
  va_end(arguments);
}

// Compares everything since the log was last emptied, so one surplus or missing callback fails it.
static BOOL Logged(const char* expected) { return strcmp(g_log, expected) == 0; }

static ErrorAction CALLBACK OutputA(ErrorRecord* record) {
  Log("A:%s;", record->messageA);
  return TAL_ACTION_CONTINUE;
}

// The text becomes piece 1, the number that the cursor and procedure callbacks are checked
// against. The caller still has to compile the script and must free the context.
static TalContext NewScript(const char* text) {
  TalContext script = NULL;
  g_log[0] = '\0';
  CHECK(talCreateContextA("C host", NULL, NULL, &script) == S_OK);
  CHECK(talRegisterOutputCallbackA(script, OutputA) == S_OK);
  CHECK(talAppendTextA(script, text) == S_OK);
  return script;
}

// ---- Debugging ----------------------------------------------------------------------------------

static int g_cursorLine;

static void CALLBACK ClearCursor(TalContext script, HWND window) {
  (void)script, (void)window;
  g_cursorLine = 0;
}

static void CALLBACK SetCursorLine(TalContext script, HWND window, int piece, int line) {
  (void)script, (void)window;
  CHECK(piece == 1);
  g_cursorLine = line;
}

// The line at which `command` pauses; 0 when it does not.
static int PausedLine(HRESULT(WINAPI* command)(TalContext, int*, int*), TalContext script) {
  int piece = 0;
  int line = 0;
  // Any other result gives 0, a failure as well as a run that reached its end.
  if (command(script, &piece, &line) != S_SCRIPT_PAUSED) return 0;
  // The position returned by the command must agree with the one the cursor callback received, so
  // the callbacks have to be registered before this helper is used.
  CHECK(piece == 1 && line == g_cursorLine);
  return line;
}

static BOOL Watches(TalContext script, const char* name, const char* expected) {
  char text[32];
  return talGetVarValueStringA(script, name, text, sizeof text) == S_OK && !strcmp(text, expected);
}

void DebugThreeCallsDeep(void) {
  TalContext script = NewScript(
      "Sub Main\n"
      "  Print First(1)\n"
      "End Sub\n"
      "Function First(n)\n"
      "  First = 100 + Middle(n + 1)\n"  // 5
      "End Function\n"
      "Function Middle(n)\n"
      "  Middle = 10 + Last(n + 1)\n"
      "End Function\n"
      "Function Last(n)\n"  // 10
      "  Dim total As Long\n"
      "  total = n * 2\n"
      "  Say \"over\"\n"
      "  Say \"into\"\n"
      "  Last = total\n"  // 15
      "End Function\n"
      "Sub Say(word)\n"
      "  Print word\n"
      "End Sub\n");
  // The 77 is a marker: it must still be there after talGetRuntimeInfo has filled in the other
  // fields.
  RuntimeInfo info = {.reserved = 77};
  // Breakpoints and run-time information both need a compiled script, so they are refused here.
  CHECK(talSetBreakpoint(script, 1, 12) == E_SCRIPT_WRONG_STATE);
  CHECK(talGetRuntimeInfo(script, &info, 0) == E_SCRIPT_WRONG_STATE);
  CHECK(talCompile(script) == S_OK);
  CHECK(talSetBreakpoint(script, 1, 99) == E_FAIL);
  CHECK(talSetBreakpoint(script, 1, 12) == S_OK);

  CHECK(talExecute(script) == S_SCRIPT_PAUSED);
  CHECK(talRegisterDebugCursorCallbacks(script, ClearCursor, SetCursorLine) == S_OK);
  CHECK(g_cursorLine == 12);
  CHECK(talGetRuntimeInfo(script, &info, 0) == S_OK);
  CHECK(info.reserved == 77 && info.piece == 1 && info.line == 12);
  CHECK(Watches(script, "n", "3") && Watches(script, "total", "0"));

  CHECK(PausedLine(talDebugStep, script) == 13);
  CHECK(Watches(script, "total", "6"));
  CHECK(PausedLine(talDebugStep, script) == 14 && Logged("A:over;"));
  CHECK(PausedLine(talDebugStepInto, script) == 18);
  CHECK(Watches(script, "word", "into"));

  CHECK(talClearBreakpoint(script, 1, 12) == S_OK);
  CHECK(PausedLine(talDebugGo, script) == 0 && g_cursorLine == 0);
  // Last returns 3 * 2 = 6, Middle 10 + 6 = 16 and First 100 + 16 = 116.
  CHECK(Logged("A:over;A:into;A:116;"));
  CHECK(talFreeContext(script) == S_OK);
}

// ---- Binding ------------------------------------------------------------------------------------

void BindGlobalsOfEveryType(void) {
  // Main prints the globals before it changes them, so one run shows both directions: the host's
  // values reaching the script and the script's values reaching the host.
  TalContext script = NewScript(
      "Dim i As Integer, b As Boolean, l As Long, f As Single, d As Double\n"
      "Dim s As String, x As String * 4, o As Object, v, a(2) As Long\n"
      "Sub Main\n"
      "  Print i, l, f, d, s, x, v, a(1)\n"
      "  i = -i: b = Not b: l = l * 100000: f = f * 2: d = d / 2\n"
      "  s = s & \"!\": x = \"z\": v = \"text\": a(2) = a(1) + 1\n"
      "  Set o = CreateObject(\"Scripting.Dictionary\")\n"
      "End Sub\n");
  // The script is bound to the addresses of these variables, so they must stay alive until the
  // context is freed.
  short i = 1;
  VARIANT_BOOL b = VARIANT_FALSE;
  LONG l = 2;
  float f = 3.5f;
  double d = 4.5;
  BSTR s = SysAllocString(L"five");
  // Four characters and the terminator, to match String * 4. Assigning "z" later pads it with
  // three spaces.
  wchar_t x[] = L"six!";
  IDispatch* o = NULL;
  VARIANT v = {.vt = VT_I2, .iVal = 7};
  // Three elements from index 0, the same shape as a(2) in the script.
  SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 0, 3);
  LONG* elements = a->pvData;
  elements[1] = 8;

  CHECK(talCompile(script) == S_OK);
  CHECK(talSetGlobalIntegerRefA(script, "i", &i) == S_OK);
  CHECK(talSetGlobalBooleanRefW(script, L"b", &b) == S_OK);
  // The script declares a lower-case l, so this binding also shows that case does not matter in
  // names.
  CHECK(talSetGlobalLongRefA(script, "L", &l) == S_OK);
  CHECK(talSetGlobalSingleRefW(script, L"f", &f) == S_OK);
  CHECK(talSetGlobalDoubleRefA(script, "d", &d) == S_OK);
  CHECK(talSetGlobalStringRefW(script, L"s", &s) == S_OK);
  CHECK(talSetGlobalFixedStringRefW(script, L"x", x) == S_OK);
  CHECK(talSetGlobalObjectRefA(script, "o", &o) == S_OK);
  CHECK(talSetGlobalVariantRefW(script, L"v", &v) == S_OK);
  CHECK(talSetGlobalArrayRefA(script, "a", &a) == S_OK);
  CHECK(talExecute(script) == S_OK);
  // Freed before the values are checked: what the script stored has to outlive its context.
  CHECK(talFreeContext(script) == S_OK);

  CHECK(Logged("A:1 2 3.5 4.5 five six! 7 8;"));
  CHECK(i == -1 && b == VARIANT_TRUE && l == 200000 && f == 7 && d == 2.25);
  CHECK(!wcscmp(s, L"five!") && !wcscmp(x, L"z   "));
  CHECK(v.vt == VT_BSTR && !wcscmp(v.bstrVal, L"text"));
  // a(1) + 1 is 8 + 1. It is read through the pointer taken before the binding, so the script
  // wrote into the host's own data.
  CHECK(elements[2] == 9);
  // A count of 0 means the host held the last reference and the context kept none.
  CHECK(o && o->lpVtbl->Release(o) == 0);
  SysFreeString(s);
  VariantClear(&v);
  SafeArrayDestroy(a);
}

// ---- Callbacks ----------------------------------------------------------------------------------

static ErrorAction CALLBACK OutputW(ErrorRecord* record) {
  Log("W:%ls;", record->message);
  return TAL_ACTION_CONTINUE;
}

// DispGetParam converts the first argument to a Long directly in result, which is then doubled in
// place: 21 becomes 42.
static HRESULT Double(DISPPARAMS* arguments, VARIANT* result) {
  const HRESULT hr = DispGetParam(arguments, 0, VT_I4, result, NULL);
  result->lVal *= 2;
  return hr;
}

static HRESULT CALLBACK UndefFuncA(TalContext script, const char* name, DISPPARAMS* arguments,
                                   VARIANT* result) {
  (void)script;
  Log("A:call %s;", name);
  return Double(arguments, result);
}

static HRESULT CALLBACK UndefFuncW(TalContext script, const wchar_t* name, DISPPARAMS* arguments,
                                   VARIANT* result) {
  (void)script;
  Log("W:call %ls;", name);
  return Double(arguments, result);
}

// This form has no parameter for a value, so fromHost stays empty and counts as 0 in the sum.
static HRESULT CALLBACK UndefVarA(TalContext script, const char* name) {
  (void)script;
  Log("A:unknown %s;", name);
  return S_OK;
}

static HRESULT CALLBACK UndefVarW(TalContext script, const wchar_t* name, VARIANT* value) {
  (void)script;
  Log("W:unknown %ls;", name);
  *value = (VARIANT){.vt = VT_I4, .lVal = 20};
  return S_OK;
}

// The types are logged for two parameters only, which singles out Spare; for Main, with none, the
// array is not read. They are printed in hexadecimal: 4008 is VT_BYREF with VT_BSTR, because b is
// declared without ByVal.
static void CALLBACK ParseFuncA(TalContext script, int piece, int line, const char* name,
                                VARTYPE type, const VARTYPE* parameters, int count) {
  (void)script, (void)line;
  Log("A:proc %d %s %d", piece, name, count);
  if (count == 2) Log(" %x %x %x", type, parameters[0], parameters[1]);
  Log(";");
}

static void CALLBACK ParseFuncW(TalContext script, int piece, int line, const wchar_t* name,
                                VARTYPE type, const VARTYPE* parameters, int count) {
  (void)script, (void)piece, (void)line, (void)type, (void)parameters;
  Log("W:proc %ls %d;", name, count);
}

static void CALLBACK DimVarA(TalContext script, const char* name) {
  (void)script;
  Log("A:dim %s;", name);
}

static void CALLBACK DimVarW(TalContext script, const wchar_t* name, VARTYPE type) {
  (void)script;
  Log("W:dim %ls %d;", name, type);
}

// Called by the script through a bare address, so its calling convention and signature have to
// match the Declare line.
static LONG WINAPI Negate(LONG value) { return -value; }

static FARPROC CALLBACK GetProcAddrA(TalContext script, const char* name) {
  (void)script;
  Log("A:address %s;", name);
  return (FARPROC)(void (*)(void))Negate;
}

static FARPROC CALLBACK GetProcAddrW(TalContext script, const wchar_t* name) {
  (void)script;
  Log("W:address %ls;", name);
  return (FARPROC)(void (*)(void))Negate;
}

// S_OK lets the run continue.
static HRESULT CALLBACK OnYield(TalContext script) {
  (void)script;
  Log("yield;");
  return S_OK;
}

// The ANSI forms are always registered: the wide ones must take their place.
void ReceiveEveryCallback(int wide) {
  TalContext script = NewScript(
      "Declare Function Negate (ByVal n As Long) As Long\n"
      "Dim total As Long\n"
      "Sub Main\n"
      "  total = Twice(fromHost + 1)\n"
      "  Print Negate(total)\n"
      "End Sub\n"
      "Function Spare(ByVal a As Integer, b As String) As Double\n"
      "End Function\n");
  talRegisterUndefFuncCallbackA(script, UndefFuncA);
  talRegisterUndefVarCallbackA(script, UndefVarA);
  talRegisterParseFuncCallbackA(script, ParseFuncA);
  talRegisterDimVarCallbackA(script, DimVarA);
  talRegisterGetProcAddrCallbackA(script, GetProcAddrA);
  talRegisterYieldCallback(script, OnYield);
  if (wide) {
    talRegisterOutputCallbackW(script, OutputW);
    talRegisterUndefFuncCallbackW(script, UndefFuncW);
    talRegisterUndefVarCallbackW(script, UndefVarW);
    talRegisterParseFuncCallbackW(script, ParseFuncW);
    talRegisterDimVarCallbackW(script, DimVarW);
    talRegisterGetProcAddrCallbackW(script, GetProcAddrW);
  }

  CHECK(talCompile(script) == S_OK);
  // The unknown variable is reported before the procedure that uses it, so a procedure is
  // announced after its body has been read. The undefined function Twice is not mentioned until
  // the run.
  CHECK(Logged(wide ? "W:dim total 3;W:unknown fromHost;W:proc Main 0;W:proc Spare 2;"
                    : "A:dim total;A:unknown fromHost;A:proc 1 Main 0;A:proc 1 Spare 2 5 2 4008;"));
  // Emptied so that the callbacks of the run are compared apart from those of the compilation.
  g_log[0] = '\0';
  CHECK(talExecute(script) == S_OK);
  // In the wide case fromHost is 20, so Twice(21) gives 42 and Negate -42. In the ANSI case it is
  // empty, so Twice(1) gives 2 and Negate -2.
  CHECK(Logged(wide ? "yield;W:call Twice;W:address Negate;W:-42;"
                    : "yield;A:call Twice;A:address Negate;A:-2;"));
  CHECK(talFreeContext(script) == S_OK);
}
