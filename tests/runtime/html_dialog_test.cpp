// The HTML dialog of scripts and hosts, with the real URL monikers and a recording library where
// the browser engine would be.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/handles.h"
#include "platform/text.h"
#include "tests/support/script.h"

namespace talmic::test {
namespace {

class HtmlDialog : public testing::Test {
 protected:
  // A library that is already loaded is the one that its bare name finds.
  void SetUp() override {
    m_recorder.reset(LoadLibraryW(std::filesystem::path(HTML_RECORDER).make_preferred().c_str()));
    m_pfnLastCall = FindExport<decltype(m_pfnLastCall)>(m_recorder.get(), "LastCall");
    ASSERT_TRUE(m_pfnLastCall);
  }

  void TearDown() override {
    m_recorder.reset();
    EXPECT_FALSE(GetModuleHandleA("mshtml.dll")) << "The engine kept the library loaded";
  }

  std::string LastCall() const { return WideToAnsi(m_pfnLastCall()); }

 private:
  UniqueLibrary m_recorder;
  const wchar_t* (*m_pfnLastCall)() = nullptr;
};

TEST_F(HtmlDialog, ScriptGetsThePagesAnswerOrItsFailure) {
  EXPECT_EQ(Printed(R"(Print HTMLDialog("http://localhost/form", 5))"), "the page's answer");
  EXPECT_EQ(LastCall(), "http://localhost/form argument=0");

  EXPECT_EQ(ErrorOf(R"(Print HTMLDialog("http://localhost/broken"))").number, 7);
  EXPECT_EQ(ErrorOf(R"(Print HTMLDialog("http://localhost/form" & Chr(0)))").number, 52);
  EXPECT_EQ(LastCall(), "http://localhost/broken");
}

TEST_F(HtmlDialog, HostShowsAFileWithOptions) {
  const std::filesystem::path file = std::filesystem::absolute("Talmic40.dll");
  EXPECT_EQ(talShowHTMLDialogW(file.c_str(), L"center:yes"), S_OK);
  EXPECT_TRUE(LastCall().ends_with("Talmic40.dll options=center:yes")) << LastCall();

  EXPECT_EQ(talShowHTMLDialogW(L"missing.html", nullptr), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace talmic::test
