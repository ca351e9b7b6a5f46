// One script instance: everything that a script owns hangs from its Context, and a host's handle is
// its address. The methods are defined in the file of their subject, named beside each group.
#pragma once

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors/codes.h"
#include "core/errors/delivery.h"
#include "core/symbols.h"
#include "core/values/variable_store.h"
#include "core/vm/interruption.h"
#include "core/vm/program.h"
#include "platform/com_ptr.h"
#include "platform/file.h"
#include "talmic.h"

struct TalContextRecord {};

namespace talmic {

class Err;

enum class ContextState { New = 0, SourceAdded = 1, Compiled = 2 };

// A queued source: a file, read when it is compiled, or a text.
struct SourcePiece {
  std::wstring file;
  std::wstring text;
};

// A Context is used by one thread at a time, but its host may re-enter it from any callback.
class Context : public TalContextRecord {
 public:
  // --- Life (context.cpp)

  Context();
  Context(const Context&) = delete;
  ~Context();

  // The host's handle, its script dispatch and every call in progress each hold a reference. A
  // Context is born with the handle's.
  ULONG AddRef() { return ++nRefs; }
  ULONG Release();

  // Ends the run and releases the script's objects, whose destructors may still use the handle.
  void CleanupContext();

  Context* pCtx = this;  // the handle check's proof of life
  ContextState state = ContextState::New;
  ULONG nRefs = 1;
  bool bHandleFreed = false;
  std::shared_ptr<IDispatch> pScriptDispatch;  // made on demand; it counts in nRefs

  // --- The thread inside (host_call.cpp). Only that thread touches anything else here.

  static constexpr DWORD kNoThread = 0;  // no thread of Windows has it
  std::atomic<DWORD> dwOwnerThread = kNoThread;
  int nHostCalls = 0;  // in progress on that thread, one inside the other
  // Which any thread may ask for, once a host has said that it might; a request lasts until the
  // last call ends.
  bool bInterruptible = false;
  Interruption interruption;

  // --- The host's settings

  bool HasOption(DWORD option) const { return dwOptions & option; }

  DWORD_PTR lParam = 0;
  std::wstring szName;  // the title of the built-in boxes
  DWORD dwOptions = 0;
  bool bAnsi = false;  // only the ANSI forms of Windows' functions work
  HINSTANCE hInstance = nullptr;
  HWND hwndOwner = nullptr;
  HWND hwndDebug = nullptr;  // gets the debug cursor and the breakpoint marks
  WORD wFontSize = 0;        // of user dialogs; 0 for the system's font
  std::wstring szFontFace;

  // --- The host's callbacks. A wide one is preferred to its ANSI twin.

  OutputCallback pfnOutputW = nullptr;
  OutputCallback pfnOutputA = nullptr;
  UndefFuncCallbackW pfnUndefFuncW = nullptr;
  UndefFuncCallbackA pfnUndefFuncA = nullptr;
  UndefVarCallbackW pfnUndefVarW = nullptr;
  UndefVarCallbackA pfnUndefVarA = nullptr;
  ParseFuncCallbackW pfnParseFuncW = nullptr;
  ParseFuncCallbackA pfnParseFuncA = nullptr;
  DimVarCallbackW pfnDimVarW = nullptr;
  DimVarCallbackA pfnDimVarA = nullptr;
  GetProcAddrCallbackW pfnGetProcAddrW = nullptr;
  GetProcAddrCallbackA pfnGetProcAddrA = nullptr;
  YieldCallback pfnYield = nullptr;
  ClearDebugCursorCallback pfnClearDebugCursor = nullptr;
  SetDebugCursorCallback pfnSetDebugCursor = nullptr;

  // --- The host's objects

  CComPtr2<ITypeLib> pTypeLib;
  IDispatch* pDefaultDispatch = nullptr;  // the cell in nDefaultSlot holds the reference
  CComPtr2<ITypeComp> pDefaultTypeComp;

  // --- Source (context.cpp). Pieces are numbered from 1.

  static constexpr size_t kMaxPieces = 511;
  HRESULT AppendSource(SourcePiece piece);

  std::deque<SourcePiece> pieces;  // a callback may add one while another is being scanned
  int nEditPiece = 0;              // the piece with the edit window's text

  // What is being compiled or run. Instructions and errors take their position from here.
  int nCurrentPiece = 0;
  int nLine = 0;
  // The compiler takes a place from the tree, which may be behind the piece being read.
  void LocateAt(int piece, int line) {
    nCurrentPiece = piece;
    nLine = line;
  }

  // --- Compiling (compiler/compile.cpp)

  // Adds the pieces queued since the last compile to the program. A failure leaves none of their
  // code behind, but it does leave their declarations, so it is the answer to every later compile.
  HRESULT CompileQueuedSources();

  // Compiles the one text that the context of a script engine takes.
  HRESULT Compile(std::wstring_view text);

  // The record of `text`; null after raising "Symbol table full".
  SymbolRecord* InternSymbol(std::wstring_view text, Token kind);

  // The token at which E_SCRIPT_SYNTAX is reported; its detail is the list of tokens expected.
  struct {
    int nColumn = 0;
    std::wstring_view token;  // empty outside a compile
  } syntaxSpan;

  size_t nPiecesRead = 0;
  HRESULT hrCompile = S_OK;  // E_SCRIPT_WRONG_STATE while a compile runs
  int nOptionBase = 0;
  bool bOptionExplicit = false;

  // --- What a compile or an image leaves

  // Makes pTypeInfo, unless it exists: the script's procedures as the dispatch type "Script"
  // (compiler/type_info.cpp). OLE takes a time that grows with the square of their number, so this
  // waits until a host asks.
  HRESULT BuildTypeInfo();

  SymbolTable symbols;
  VariableStore store{*this};
  Program program{*this};
  CComPtr2<ITypeInfo> pTypeInfo;

  // The predefined slots, which are the same in every context.
  int nDefaultSlot = 0;
  int nEmptySlot = 0;
  int nFirstUserSlot = 0;

  // --- State of the built-ins

  std::array<File, 20> hFiles;  // by file number
  int16_t nFreeFile = 1;
  UniqueFind hDirFind;  // the search that Dir goes on with
  DWORD dwDirAttr = 0;  // the attributes that the script allowed for it
  BuiltinState builtinState;
  bool bJournalHookIsSilent = false;  // SendKeys has waited for it in vain
  HWND hwndDialog = nullptr;          // the user dialog whose event is being handled

  // --- Errors and Print output (errors/raise.cpp)
  //
  // Nothing unwinds: a raise records the status, and whatever loops tests it. The first error wins
  // until the status is cleared, so each raise answers with the error that is recorded.

  HRESULT RaiseError(HRESULT hr, const wchar_t* detail = nullptr);
  HRESULT RaiseRuntimeError(RuntimeError number, const wchar_t* detail = nullptr);
  HRESULT RaiseInvalidCall(int argument);
  HRESULT RaiseLastWin32Error(const wchar_t* detail = nullptr);
  HRESULT RaiseLimit(Limit limit);
  void ReportMessage(std::wstring_view text);

  // Raises `hr` if it is a failure, and says whether it was none.
  bool Check(HRESULT hr, const wchar_t* detail = nullptr) {
    if (FAILED(hr)) RaiseError(hr, detail);
    return SUCCEEDED(hr);
  }

  // Before a call out of the engine: an E_SCRIPT_RUNTIME that comes back carries the number of a
  // run that failed inside the call, or none, and not that of an error the script took earlier.
  void ForgetErrorNumber() {
    if (!Failed()) nErrorNumber = 0;
  }

  // The same for IDispatch::Invoke, with what the object says of its failure.
  bool CheckInvoke(IDispatch& object, DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result);

  // S_OK, an error, or what is ending the run: S_SCRIPT_END, S_SCRIPT_PAUSED or a yield answer.
  HRESULT Status() const { return errorRecord.hresult; }
  void SetStatus(HRESULT status) { errorRecord.hresult = status; }
  bool Failed() const { return FAILED(Status()); }

  ErrorRecord errorRecord{.context = this};
  ErrorTexts errorTexts;
  EXCEPINFO excepInfo{};  // filled by a failing IDispatch::Invoke, emptied by the raise
  int nErrorNumber = 0;
  int nErrorArg = 0;  // the argument that RaiseInvalidCall refused
  ErrorAction nErrorAction = TAL_ACTION_CONTINUE;
  bool bOnErrorArmed = false;  // the running code would handle an error itself
  CComPtr2<Err> pErr;
};

}  // namespace talmic
