// The edit window's text as a whole: files, streams, long scripts and the tab width.
#include <windows.h>

#include <commdlg.h>
#include <richedit.h>
#include <tom.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "tests/editor/edit_window.h"

namespace talmic::test {
namespace {

// Drives the edit window through its messages and checks text, colours, marks, undo state and tab
// stops afterwards. Tests with files write exact bytes to one temporary file, have the window load
// or save it, and compare both sides. The window's text has one character for each line break,
// whatever the file had, and positions count accordingly. Marks and colours are addressed by line,
// from 1.
class Document : public EditWindow {
 protected:
  // DeleteFile refuses a read-only file, so the attributes are reset first. If a test wrote no
  // file, both calls merely fail.
  ~Document() override {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  }

  // Binary mode keeps the line breaks as given. The temporary stream closes at the end of the
  // statement, so the bytes are on disk before the window opens the file.
  void Write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::string Read() {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
  }

  // The flags travel in the low word and the code page in the high one. The variant only borrows
  // the string, which must live until Send returns.
  LRESULT Load(UINT flags, UINT codePage) {
    const Bstr name(file.native());
    VARIANT variant{};
    variant.vt = VT_BSTR;
    variant.bstrVal = name.Get();
    return Send(EDM_LOADFILE_EX, &variant, MAKELONG(flags, codePage));
  }

  // Measures in widths of the first character, so the text must start with two characters on one
  // line and have a fixed pitch. In "ab\n\tc" position 4 is the c behind the tab, which makes its
  // column the tab width.
  double ColumnOf(int position) {
    return (PointOf(position).x - PointOf(0).x) / double(PointOf(1).x - PointOf(0).x);
  }

  const std::filesystem::path file = std::filesystem::temp_directory_path() / "document_test.bas";
  // Initialised from file, which must therefore be declared first.
  const std::string path = file.string();
};

TEST_F(Document, AFileLoadsColouredAndSavesWithCrLf) {
  SetText("old");
  Send(EDM_BOOKMARKOP, iopSet, 1);
  Write("dim \xE9\x80\r\n' a\nb\r\n");
  // The plain message ignores the 5. The extended one refuses it, as the test of failures shows.
  ASSERT_EQ(Send(EDM_LOADFILEA, path.c_str(), 5), S_OK);
  EXPECT_EQ(Text(), "dim \xE9\x80\n' a\nb\n");
  EXPECT_EQ(Colors(1) + Colors(2), "kkk...ccc");
  EXPECT_EQ(Bookmarks(), Lines{});
  EXPECT_FALSE(Send(EM_GETMODIFY));
  EXPECT_FALSE(Send(EM_CANUNDO));

  ASSERT_EQ(Send(EDM_SAVEFILEW, file.c_str()), S_OK);
  // The file mixed CR LF with a lone LF, and saving writes CR LF for both. The two bytes above
  // 0x7F survive the round trip.
  EXPECT_EQ(Read(), "dim \xE9\x80\r\n' a\r\nb\r\n");
  EXPECT_EQ(Send(EDM_NEWFILE), S_OK);
  EXPECT_EQ(Text(), "");
}

TEST_F(Document, ALoadTakesAFormatAndACodePage) {
  Write("\xC3\xA9");
  ASSERT_EQ(Load(0, CP_UTF8), S_OK);
  EXPECT_EQ(Text(), "\xE9");

  Write("{\\rtf1 Dim}");
  ASSERT_EQ(Load(0, CP_ACP), S_OK);
  // Without a format flag even RTF source is plain text. Only tomRTF has it interpreted.
  EXPECT_EQ(Text(), "{\\rtf1 Dim}");
  ASSERT_EQ(Load(tomOpenExisting | tomRTF, CP_ACP), S_OK);
  // Colouring that waits for messages gets its chance here, so the check below does not pass
  // merely by being early.
  PumpMessages();
  EXPECT_EQ(Text(), "Dim");
  EXPECT_NE(Colors(1), "kkk");
}

TEST_F(Document, AFailedLoadOrSaveChangesNothing) {
  TypeKeys("x");
  Send(EDM_BREAKPOINTOP, iopSet, 1);
  Send(EM_EXLIMITTEXT, 0, 100);
  // Comes before the first Write, while the file does not exist yet.
  EXPECT_EQ(Send(EDM_LOADFILEA, path.c_str()), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // The explicit length keeps the NUL and what follows it.
  Write(std::string("a\0b", 3));
  EXPECT_EQ(Send(EDM_LOADFILEA, path.c_str()), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
  // One character more than the limit of 100 set above.
  const std::string tooLong(101, 'a');
  Write(tooLong);
  EXPECT_EQ(Send(EDM_LOADFILEA, path.c_str()), HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));
  EXPECT_EQ(Send(EDM_LOADFILEA_EX, path.c_str(), 5), E_INVALIDARG);
  for (const UINT message : {EDM_LOADFILEA, EDM_LOADFILEW, EDM_LOADFILE, EDM_SAVEFILEA}) {
    EXPECT_EQ(Send(message, 0), E_INVALIDARG);
    // Neither a null pointer nor the unreadable address 16 may crash the window.
    EXPECT_EQ(Send(message, 16), E_INVALIDARG);
  }

  // The handle shares reading only, so the save cannot open the file for writing. The file must
  // keep its old bytes rather than be emptied first.
  const HANDLE lock =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, 0, 0);
  EXPECT_EQ(Send(EDM_SAVEFILEA, path.c_str()), HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION));
  CloseHandle(lock);
  EXPECT_EQ(Read(), tooLong);
  EXPECT_EQ(Text(), "x");
  EXPECT_EQ(Breakpoints(), Lines{1});
  EXPECT_TRUE(Send(EM_GETMODIFY));
}

TEST_F(Document, ItServesTheMessagesOfAnEditControl) {
  // Seven characters and the terminating NUL fill the 8 bytes exactly.
  const HLOCAL given = LocalAlloc(LPTR, 8);
  strcpy(static_cast<char*>(given), "a\r\nIf a");
  Send(EM_SETHANDLE, given);
  // Freed before the first check, so the window must work on a copy of its own.
  LocalFree(given);
  EXPECT_EQ(Colors(2), "kk..");
  for (const char* expected : {"a\rIf a", "a\r\nIf a"}) {
    char* const text = reinterpret_cast<char*>(Send(EM_GETHANDLE));
    EXPECT_STREQ(text, expected);
    LocalFree(text);
    // Takes effect in the second round, where the same text comes back with CR LF. Each returned
    // block is the caller's to free.
    Send(EDM_SETGETTEXTMODE, TRUE);
  }

  FINDTEXTEXA search{.chrg = {1, -1}, .lpstrText = "a"};
  // The line break counts as one position, which puts the second a at 5.
  EXPECT_EQ(Send(EM_FINDTEXTEX, 0, &search), 5);

  Select(2, 2);
  Send(EM_REPLACESEL, TRUE, "Do\r\n'");
  // The inserted quote lands in front of the old line, so all five characters of "'If a" turn into
  // a comment.
  EXPECT_EQ(Colors(2) + Colors(3), "kkccccc");
}

TEST_F(Document, AStreamKeepsOnlyTheBookmarksAndStartsANewUndoHistory) {
  SetText("a\nb");
  Send(EDM_BOOKMARKOP, iopSet, 1);
  Send(EDM_BREAKPOINTOP, iopSet, 1);
  std::istringstream source("Do\r\nLoop");
  // A count of 0 at the end of the source ends the stream, and the return value 0 means that no
  // error occurred.
  const EDITSTREAMCALLBACK read = [](DWORD_PTR from, BYTE* to, LONG size, LONG* count) CALLBACK {
    *count =
        reinterpret_cast<std::istringstream*>(from)->readsome(reinterpret_cast<char*>(to), size);
    return DWORD{0};
  };
  EDITSTREAM stream{.dwCookie = reinterpret_cast<DWORD_PTR>(&source), .pfnCallback = read};
  Send(EM_STREAMIN, SF_TEXT, &stream);
  EXPECT_EQ(Colors(2), "kkkk");
  EXPECT_EQ(Bookmarks(), Lines{1});
  EXPECT_EQ(Breakpoints(), Lines{});

  EXPECT_FALSE(Send(EM_CANUNDO));
  Select(0, 0);
  TypeKeys("x");
  ASSERT_TRUE(Send(EM_CANUNDO));
  Send(EM_UNDO);
  // Undo takes back the typed letter only and does not reach the text from before the stream.
  EXPECT_EQ(Text(), "Do\nLoop");
}

TEST_F(Document, EditsThroughTheTextSelectionMoveMarksToo) {
  SetText("a\nb");
  Send(EDM_BOOKMARKOP, iopSet, 2);
  const auto selection = CComPtr2<ITextSelection>::Adopt(
      reinterpret_cast<ITextSelection*>(Send(EDM_GETTEXTSELECTION)));
  ASSERT_EQ(selection->SetText(Bstr(L"Do\r").Get()), S_OK);
  // The inserted line goes in front of both others, so the mark stays with b and moves from 2 to
  // 3.
  EXPECT_EQ(Bookmarks(), Lines{3});
}

TEST_F(Document, ALongScriptIsColouredWhereverItIsLookedAt) {
  std::string script;
  for (int line = 0; line < 1000; ++line) script += "If a ' b\r\n";
  Write(script);
  ASSERT_EQ(Send(EDM_LOADFILEA, path.c_str()), S_OK);
  Send(EDM_BREAKPOINTOP, iopSet, 1000);
  Press({VK_CONTROL, VK_END});
  EXPECT_EQ(MarginColor(1000), RGB(0x8F, 0, 0));
  EXPECT_EQ(Colors(990), "kk...ccc");

  // Scrolling colours the lines without moving the caret or the view.
  const POINT middle{0, 500 * (PointOf(9).y - PointOf(0).y)};
  // Position 9 starts the second line, as each line has 8 characters and a break. The difference
  // in height is thus one line, and the offset 500 lines.
  Send(EM_SETSCROLLPOS, 0, &middle);
  PumpMessages();
  EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 500);
  // The caret is still at the end, 1000 times 9, although the view is elsewhere.
  EXPECT_EQ(Selection(), Range(9000, 9000));
  EXPECT_EQ(Colors(510), "kk...ccc");

  SetText("x");
  EXPECT_EQ(Text(), "x");
}

TEST_F(Document, ReplacingTheTextIsOneChangeAndKeepsTheTabStops) {
  Write("ab\n\tc");
  const std::function<void()> ways[] = {
      [&] { Send(EDM_LOADFILEA, path.c_str()); },
      [&] { SetText("ab\n\tc"); },
      [&] {
        Select(0, -1);
        Send(EM_REPLACESEL, TRUE, "ab\r\tc");
      },
  };
  for (const auto& replace : ways) {
    std::vector<std::string> seen;
    SetText(std::string(20000, 'x'));
    // Set after the long text is in, so that only the replacement is recorded. It refers to a
    // variable of this round and is removed again before that goes.
    onChange = [&] { seen.push_back(Text()); };
    replace();
    onChange = nullptr;
    // Exactly one notice, and with the final text: an emptied or half-filled window in between
    // must not be seen.
    EXPECT_EQ(seen, std::vector<std::string>{"ab\n\tc"});
    EXPECT_EQ(ColumnOf(4), 4) << &replace - ways;
  }
}

TEST_F(Document, TheTabWidthIsChosenInADialogAndKeptForNewWindows) {
  Write("ab\n\tc");
  Send(EDM_LOADFILEA, path.c_str());
  Send(EDM_SETTABWIDTH, 4);
  // A width of 0 is not taken, and 4 stays.
  Send(EDM_SETTABWIDTH, 0);
  EXPECT_EQ(ColumnOf(4), 4);

  HKEY key;
  // Only the existence of the key matters here, so the handle is closed at once.
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kEditorSettingsKey, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  OnNextDialog([](HWND dialog) {
    EXPECT_EQ(WindowText(GetFocus()), "4");
    // The 8 replaces the 4 instead of joining it, as the width checked below shows.
    Type(GetFocus(), "8");
    Click(GetDlgItem(dialog, IDOK));
  });
  Send(EDM_SHOWOPTIONS);
  EXPECT_EQ(ColumnOf(4), 8);

  const HWND other = CreateWindowA(kEditWindowClass, "", WS_CHILD, 0, 0, 9, 9, frame, 0, 0, 0);
  // The new window was never told a width, so the 8 comes from what the dialog kept.
  EXPECT_EQ(SendMessageA(other, EDM_GETTABWIDTH, 0, 0), 8);
}

}  // namespace
}  // namespace talmic::test
