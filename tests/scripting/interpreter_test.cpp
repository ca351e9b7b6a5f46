// The token interpreter and the source blocks that it walks.

#include "scripting/interpreter.h"

#include <gtest/gtest.h>

#include "platform/bstr.h"
#include "platform/text.h"

namespace talmic::test {
namespace {

// Writes down each token that it is told of, as value@offset+length:line.column.
class RecordingBlock : public CSourceCodeBlock {
 public:
  STDMETHODIMP OnProcessBlock(ITalmicCallStack*) override { return Record("["); }
  STDMETHODIMP OnBlockDone(ITalmicCallStack*) override { return Record("]"); }

  // Also checks that the call stack already names this token as the current one when the block is
  // told of it.
  STDMETHODIMP OnProcessToken(ITalmicCallStack* callStack, IToken* token) override {
    CComPtr2<IToken> current;
    callStack->GetCurrentToken(current.Put());
    EXPECT_EQ(current.Get(), token);

    OwnedVariant value;
    token->get_token(&value);
    // The position getters share one signature, so a pointer to the member is enough to read any
    // of them.
    const auto number = [&](auto property) {
      ULONG result;
      (token->*property)(&result);
      return std::to_string(result);
    };
    // A number is marked with # to tell it from text: a quoted "12" arrives as VT_I4 and gives
    // #12, while 12abc stays a string.
    return Record((value.vt == VT_I4 ? "#" + std::to_string(value.lVal)
                                     : WideToAnsi(BstrView(value.bstrVal))) +
                  "@" + number(&IToken::get_offset) + "+" + number(&IToken::get_length) + ":" +
                  number(&IToken::get_lineno) + "." + number(&IToken::get_column) + ";");
  }

  std::string record;

 private:
  HRESULT Record(const std::string& text) {
    record += text;
    return S_OK;
  }
};

// Gives an empty string when the interpreter has no error to hand out.
std::wstring LastErrorText(IInterpreter& interpreter) {
  OwnedVariant error;
  if (interpreter.GetLastError(&error) != S_OK) return L"";
  Bstr text;
  QueryAs<ITalmicError>(error.pdispVal)->GetDescription(text.Put());
  return std::wstring(text.View());
}

TEST(Interpreter, WalksTheTokensOfABlock) {
  const std::pair<const wchar_t*, const char*> kCases[] = {
      {L"", "[]"},
      {L" ' only a note", "[]"},
      {L"a  b", "[a@0+1:1.1;b@3+1:1.4;]"},
      {L"x \"ab cd\" y", "[x@0+1:1.1;ab cd@2+7:1.3;y@10+1:1.11;]"},
      {L"\"12\" 12abc \"\"", "[#12@0+4:1.1;12abc@5+5:1.6;@11+2:1.12;]"},
      {L"'note\r\ny\n\rz", "[y@7+1:2.1;z@10+1:4.1;]"},
      {L"a'b \"c\nd", "[a'b@0+3:1.1;c\nd@4+4:1.5;]"},
  };
  const auto interpreter = MakeComObject<CInterpreter>();
  for (const auto& [code, tokens] : kCases) {
    const auto block = MakeComObject<RecordingBlock>();
    block->SetText(L"case", code);
    EXPECT_EQ(interpreter->ExecBlock(0, block.Get()), S_OK);
    EXPECT_EQ(block->record, tokens);
    // AddRef returns the new count: 1 for this test's pointer plus the one just added. Release
    // takes that one back.
    EXPECT_EQ(block->AddRef(), 2u) << "a token still holds its block";
    block->Release();
  }

  // An empty file name is accepted, and one of another type, such as a number, is refused.
  // ExecBlock likewise refuses an object that is not a source block.
  OwnedVariant fileName;
  EXPECT_EQ(interpreter->Exec(nullptr, fileName), S_OK);
  fileName.vt = VT_I4;
  EXPECT_EQ(interpreter->Exec(nullptr, fileName), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(interpreter->ExecBlock(0, interpreter.Get()), E_NOINTERFACE);
}

TEST(Interpreter, ItsValueStackReportsBothEnds) {
  const auto interpreter = MakeComObject<CInterpreter>();
  OwnedVariant value;
  EXPECT_EQ(interpreter->Pop(&value), E_FAIL);
  EXPECT_EQ(LastErrorText(*interpreter), L"Stack underflow");

  value.vt = VT_I4;
  // Pushes 1 to 10,001, which fills the stack, and leaves the value at 10,002 for the push that
  // must fail.
  for (value.lVal = 1; value.lVal <= 10'001; ++value.lVal) {
    ASSERT_EQ(interpreter->Push(value), S_OK);
  }
  EXPECT_EQ(LastErrorText(*interpreter), L"");
  EXPECT_EQ(interpreter->Push(value), E_FAIL);
  CComPtr2<IErrorInfo> info;
  // The overflow is read from the thread's COM error object this time, which GetErrorInfo hands
  // over and clears.
  ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
  Bstr text;
  info->GetDescription(text.Put());
  EXPECT_EQ(text.View(), L"Stack overflow");

  EXPECT_EQ(interpreter->Pop(&value), S_OK);
  // The top is the last value that fitted, so the refused 10,002 left no trace. Reset then has
  // 10,000 values to drop.
  EXPECT_EQ(value.lVal, 10'001);
  interpreter->Reset();
  ULONG size;
  interpreter->get_stacksize(&size);
  EXPECT_EQ(size, 0u);
}

}  // namespace
}  // namespace talmic::test
