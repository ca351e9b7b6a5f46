// The compile entries: one pass of the scanner and the parser over the source pieces.

#include <array>
#include <deque>
#include <string>

#include "core/compiler/compiler.h"
#include "core/compiler/literals.h"
#include "core/compiler/parser.h"
#include "core/context.h"
#include "platform/file.h"
#include "platform/guard.h"
#include "platform/text.h"

namespace talmic {
namespace {

// Enough for one procedure, which is the most that the tree ever holds.
constexpr size_t kNodeCapacity = 10199;

// Takes the text of a piece away from the Context, which has no further use for it.
HRESULT ReadSourceFile(Context& ctx, int number, std::wstring& text) {
  ctx.nCurrentPiece = number;
  ctx.nLine = 0;
  SourcePiece& piece = ctx.pieces[number - 1];
  if (piece.file.empty()) {
    text = std::move(piece.text);
    return S_OK;
  }
  const std::wstring path = piece.file;
  File file(ctx.bAnsi, path.c_str(), File::kRead);
  if (!file) return ctx.RaiseLastWin32Error(path.c_str());
  std::string bytes;
  std::array<char, 4096> block;
  while (const std::optional<size_t> count = file.Read(block)) {
    bytes.append(block.data(), *count);
    if (*count == block.size()) continue;
    text = AnsiToWide(bytes);
    return S_OK;
  }
  return ctx.RaiseError(HRESULT_FROM_WIN32(ERROR_HANDLE_EOF), path.c_str());
}

// Reads the pieces that have not been compiled yet as one text.
class Pass {
 public:
  explicit Pass(Context& ctx)
      : m_ctx(ctx), m_compiler(ctx), m_parser(m_compiler.scanner, kNodeCapacity, &m_compiler) {}
  ~Pass() { m_ctx.syntaxSpan = {}; }

  // Whatever stops the parse is raised, at the scanner's position unless it has been already.
  HRESULT Parse() {
    HRESULT hr = Guarded([&] {
      HRESULT step = NextInputFile();
      if (FAILED(step)) return step;
      do {
        step = Scan();
        if (SUCCEEDED(step)) step = Push();
      } while (step == S_FALSE);
      if (step == S_OK) m_compiler.generator.FinishModule();
      return step;
    });
    if (SUCCEEDED(hr) || m_ctx.Failed()) return m_ctx.Status();
    m_compiler.Locate();
    return m_ctx.RaiseError(hr, m_compiler.scanner.Error().detail);
  }

 private:
  HRESULT NextInputFile() {
    std::wstring& text = m_texts.emplace_back();
    const HRESULT hr = ReadSourceFile(m_ctx, ++m_ctx.nPiecesRead, text);
    m_compiler.scanner.Start(text, m_ctx.nPiecesRead);
    return hr;
  }

  HRESULT Push() {
    const HRESULT hr = m_parser.Push();
    if (m_ctx.Failed() || (hr != E_SCRIPT_LIMIT && hr != E_OUTOFMEMORY)) return hr;
    m_compiler.Locate();
    if (hr == E_SCRIPT_LIMIT) return m_ctx.RaiseLimit(Limit::Nesting);
    return m_ctx.RaiseLimit(m_compiler.pCurrentProc ? Limit::ProcedureSize : Limit::StatementSize);
  }

  HRESULT Scan() {
    Scanner& scanner = m_compiler.scanner;
    for (;;) {
      if (!scanner.Scan()) return scanner.Error().hr;
      const Lexeme& next = scanner.Lookahead();
      if (next.token == Token::IntegerLiteral || next.token == Token::RealLiteral) {
        m_compiler.Locate();
        return DefineLiteral(m_ctx, *next.pSymbol);
      }
      if (next.token != Token::Eof || m_ctx.nPiecesRead == m_ctx.pieces.size()) return S_OK;
      if (const HRESULT hr = NextInputFile(); FAILED(hr)) return hr;
    }
  }

  Context& m_ctx;
  std::deque<std::wstring> m_texts;
  Compiler m_compiler;
  Parser m_parser;
};

HRESULT CheckUndefinedProcedures(Context& ctx) {
  if (ctx.pfnUndefFuncW || ctx.pfnUndefFuncA) return S_OK;
  for (int slot = ctx.nFirstUserSlot; slot < ctx.store.Count(); ++slot) {
    const ProcedureDesc* procedure = ctx.store[slot].GetProcedure();
    if (!procedure || procedure->kind != ProcedureKind::Undefined) continue;
    ctx.nCurrentPiece = procedure->nFirstPiece;
    ctx.nLine = procedure->nFirstLine;
    return ctx.RaiseError(E_SCRIPT_NO_PROCEDURE, procedure->name.c_str());
  }
  return S_OK;
}

// The main program's last instruction, which belongs to no line.
void EmitEndOfProgram(Context& ctx) {
  ctx.nLine = 0;
  ctx.program.Emit(OP_RETURN);
}

HRESULT CompileNewPieces(Context& ctx) {
  if (const HRESULT hr = Pass(ctx).Parse(); FAILED(hr)) return hr;
  EmitEndOfProgram(ctx);
  return ctx.Failed() ? ctx.Status() : CheckUndefinedProcedures(ctx);
}

// Takes back the code from `start` on, and the procedures that begin there.
void DiscardCode(Context& ctx, int start) {
  ctx.symbols.LeaveProcedure();
  for (int slot = ctx.nFirstUserSlot; slot < ctx.store.Count(); ++slot) {
    ProcedureDesc* procedure = ctx.store[slot].GetProcedure();
    if (!procedure || procedure->kind != ProcedureKind::Script) continue;
    const bool wasCompiledBefore = procedure->nEntry < start && procedure->nFirstLocal != 0;
    if (!wasCompiledBefore) procedure->kind = ProcedureKind::Undefined;
  }
  ctx.program.Truncate(start);
  if (start > 0) EmitEndOfProgram(ctx);
}

}  // namespace

Compiler::Compiler(Context& context) : ctx(context), scanner(context.symbols) {}

void Compiler::Locate() {
  ctx.LocateAt(scanner.Piece(), scanner.Line());
  ctx.syntaxSpan = {scanner.Column(), scanner.Lookahead().text};
}

HRESULT Compiler::Outcome(HRESULT actionResult) const {
  return ctx.Failed() ? ctx.Status() : actionResult;
}

HRESULT Context::CompileQueuedSources() {
  if (state != ContextState::SourceAdded) return S_OK;
  if (program.IsRunning()) return E_SCRIPT_WRONG_STATE;
  if (FAILED(hrCompile)) return hrCompile;
  hrCompile = E_SCRIPT_WRONG_STATE;

  // New statements go on where the main program of an earlier compile ended.
  const int start = std::max(program.GetPosition() - 1, 0);
  program.Truncate(start);
  HRESULT hr = Guarded([&] { return CompileNewPieces(*this); });
  pTypeInfo.Reset();
  if (FAILED(hr)) {
    hr = RaiseError(hr);
    DiscardCode(*this, start);
  } else if (nPiecesRead == pieces.size()) {
    state = ContextState::Compiled;
  }
  return hrCompile = hr;
}

HRESULT Context::Compile(std::wstring_view text) {
  if (!pieces.empty()) return E_SCRIPT_LIMIT;
  const HRESULT hr = AppendSource({.text = std::wstring(text)});
  return FAILED(hr) ? hr : CompileQueuedSources();
}

SymbolRecord* Context::InternSymbol(std::wstring_view text, Token kind) {
  SymbolRecord* symbol = symbols.Intern(text, kind);
  if (!symbol) RaiseError(E_SCRIPT_SYMBOL_TABLE_FULL);
  return symbol;
}

}  // namespace talmic
