// The editor's window: files, the recent list, menus and bars.

#include <filesystem>
#include <vector>

#include "editor/window/edit_messages.h"
#include "tests/editor_app/editor_fixture.h"
#include "tests/support/script.h"

namespace talmic::test {
namespace {

using Texts = std::vector<std::string>;

// Checks the frame from outside, through its title, status bar, menus, registry entries and the
// files it writes. Commands that lead to a question are posted, since a call that waits for the
// command could not return until the question is answered; the others go through Run, which hands
// back the command's result.
class Frame : public EditorTest {
 protected:
  std::string Title() { return WindowText(frame); }

  std::string StatusText(WPARAM part) {
    char text[128] = "";
    const HWND bar = FindWindowExA(frame, nullptr, STATUSCLASSNAMEA, nullptr);
    SendMessageA(bar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text));
    return text;
  }

  // Both give the paths without the test's folder.
  Texts RecentInMenu() {
    Texts names;
    for (UINT command = IDM_RECENT_FIRST; command <= IDM_RECENT_LAST; ++command) {
      const std::string text = ItemText(GetMenu(frame), command);
      // Commands without a menu item give an empty text and are skipped. The item is the bare
      // path, so cutting off the folder's length leaves the file name.
      if (!text.empty()) names.push_back(text.substr(PathOf("").size()));
    }
    return names;
  }
  Texts RecentInRegistry() {
    const std::string key = std::string(kEditorSettingsKey) + "\\Recent File List";
    Texts names;
    // The list holds four files; asking for a fifth value would show one that was kept too long.
    for (const char* value : {"1", "2", "3", "4", "5"}) {
      char path[MAX_PATH];
      // RegGetValueA overwrites the size with the length it found, so it has to start afresh for
      // each value.
      DWORD size = sizeof path;
      if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_SZ, nullptr, path,
                       &size) == ERROR_SUCCESS) {
        names.push_back(path + PathOf("").size());
      }
    }
    return names;
  }

  bool IsGreyed(UINT command) { return GetMenuState(OpenMenu(1), command, 0) & MF_GRAYED; }
};

TEST_F(Frame, ANewScriptIsTypedSavedAndSavedAgainOnClosing) {
  Open();
  EXPECT_EQ(Title(), kTitle);
  EXPECT_EQ(StatusText(0), "Ready");
  EXPECT_EQ(StatusText(1), "Ln 1, Col 1");
  QueueText("dim x\rx");
  // Leaving the line gives the keyword its proper case.
  EXPECT_SOON(Text(), "Dim x\nx");
  EXPECT_SOON(StatusText(1), "Ln 2, Col 2");
  QueueKeys({VK_CONTROL, VK_HOME});
  EXPECT_SOON(StatusText(1), "Ln 1, Col 1");
  QueueKeys({VK_CONTROL, 'A'});
  EXPECT_SOON(StatusText(1), "Ln 2, Col 2");
  // Drops the selection; otherwise the "y" typed later would replace the whole text.
  QueueKeys({VK_CONTROL, VK_END});

  QueueKeys({VK_CONTROL, 'S'});
  // The name is given without an extension, and ".bas" is added.
  ChooseFile("Save As", PathOf("Test"));
  EXPECT_SOON(Title(), "Verdane Talmic Script Editor - Test.bas");
  EXPECT_EQ(params.szFile, PathOf("Test.bas"));
  EXPECT_EQ(ReadFile(PathOf("Test.bas")), "Dim x\nx");

  Type(edit, "y");
  Post(IDM_EXIT);
  // Cancel keeps the window open, so the same command can be given again.
  EXPECT_EQ(Answer(IDCANCEL), "Save current changes in Test.bas?");
  Post(IDM_EXIT);
  Answer(IDYES);
  // The file is complete only after closing, so it is read after this wait.
  WaitUntilClosed();
  EXPECT_EQ(ReadFile(PathOf("Test.bas")), "Dim x\nxy");
}

TEST_F(Frame, ChangesSurviveUntilTheyAreSavedOrGivenUp) {
  Open();
  Type(edit, "a");
  Post(IDM_NEW);
  EXPECT_EQ(Answer(IDYES), "Save current changes?");
  // The text has no name yet, so Yes leads to Save As. Cancelling there must also call off the new
  // script.
  Dismiss(Dialog("Save As"), IDCANCEL);
  EXPECT_EQ(Text(), "a");

  Post(IDM_NEW);
  Answer(IDNO);
  EXPECT_SOON(Text(), "");
  EXPECT_TRUE(SendMessageA(frame, WM_QUERYENDSESSION, 0, 0));
}

TEST_F(Frame, EveryEditAfterASaveIsAChangeToAskAbout) {
  OpenScript("abc");
  // The order matters: Cut turns "abc" into "bc", Undo and Redo go back and forth over that, and
  // Delete then leaves "c". Saving first clears the modified flag but must keep the undo history.
  for (const UINT command : {IDM_CUT, IDM_UNDO, IDM_REDO, IDM_DELETE}) {
    Run(IDM_SAVE);
    Select(0, 1);
    Run(command);
    EXPECT_TRUE(SendMessageA(edit, EM_GETMODIFY, 0, 0)) << command;
  }
}

TEST_F(Frame, TheNameChangesOnlyOnSuccess) {
  // The blanks after the name must not become part of it, as the check of szFile below shows.
  Open(WriteFile("Good.bas", "Beep") + "  ");
  // One byte more than 1 MiB.
  const std::string huge = WriteFile("Huge.bas", std::string(0x100001, 'x'));
  Post(IDM_OPEN);
  ChooseFile("Open", huge);
  EXPECT_EQ(Answer(IDOK), "Could not read file " + huge + "!");
  EXPECT_EQ(Text(), "Beep");
  // Had the failed Open taken over the name, this would write "Beep" over the huge file.
  EXPECT_EQ(Run(IDM_SAVE), S_OK);
  EXPECT_EQ(std::filesystem::file_size(huge), 0x100001u);

  const std::string locked = WriteFile("Locked.bas", "old");
  // Sharing the file for reading alone makes the editor's attempt to write fail as long as the
  // handle is open.
  const HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  Post(IDM_SAVE_AS);
  const HWND saveAs = Dialog("Save As");
  QueueText("Locked.bas\r");
  // The dialog is disabled once the overwrite question stands in front of it; answering earlier
  // could miss the question.
  ASSERT_TRUE(WaitFor([&] { return !IsWindowEnabled(saveAs); }));
  Answer(IDYES, nullptr);  // overwrite?
  EXPECT_EQ(Answer(IDOK), "Could not write file " + locked);
  CloseHandle(lock);
  EXPECT_EQ(params.szFile, PathOf("Good.bas"));
  EXPECT_EQ(RecentInMenu(), Texts{"Good.bas"});
}

TEST_F(Frame, ARelativeNameStaysWithItsFile) {
  WriteFile("Near.bas", "Beep");
  std::filesystem::current_path(PathOf(""));
  Open("Near.bas");
  // If the name were kept relative, saving would now go to the parent folder.
  std::filesystem::current_path("..");
  Type(edit, "'");
  Run(IDM_SAVE);
  EXPECT_EQ(ReadFile(PathOf("Near.bas")), "'Beep");
}

TEST_F(Frame, AStartFileNameThatDoesNotFitIsRefused) {
  // MAX_PATH is 260 and has to include the terminating null, so 260 characters are one too many.
  const HRESULT tooLong = HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(talScriptEditor(&params, std::string(MAX_PATH, 'a').c_str(), SW_SHOWNORMAL, 0),
            tooLong);
  EXPECT_EQ(ErrorOf("ScriptEditor String(260, \"a\")").hresult, tooLong);
}

TEST_F(Frame, TheFourMostRecentFilesAreKeptAcrossSessions) {
  for (const std::string name : {"a", "b", "c&d", "e", "f"}) {
    if (frame) Close();
    // The structure is used again for the next session and may still name the last file.
    params.szFile[0] = '\0';
    Open(WriteFile(name, name));
  }
  // Five files were opened, so "a" has dropped out. The ampersand is doubled because a single one
  // would mark an access key.
  EXPECT_EQ(RecentInMenu(), (Texts{"f", "e", "c&&d", "b"}));

  // The save that the question leads to must not change which file is opened.
  Run(IDM_RECENT_FIRST + 2);
  EXPECT_EQ(Text(), "c&d");
  EXPECT_EQ(RecentInRegistry(), (Texts{"c&d", "f", "e", "b"}));
  Run(IDM_NEW);
  Type(edit, "g");
  // The last item is "b". Saving "g.bas" on the way makes the list g.bas, c&d, f, e, so looking
  // the item up after the save would open "e".
  Post(IDM_RECENT_LAST);
  Answer(IDYES);
  ChooseFile("Save As", PathOf("g.bas"));
  EXPECT_SOON(RecentInRegistry(), (Texts{"b", "g.bas", "c&d", "f"}));
  EXPECT_EQ(Text(), "b");
  EXPECT_EQ(GetMenuItemCount(OpenMenu(0)), 11);
}

TEST_F(Frame, TheEditMenuOffersWhatCanBeDone) {
  OpenScript("a\nb\nc");
  // Paste is left out, as it depends on what the clipboard held before.
  for (const UINT command : {IDM_UNDO, IDM_REDO, IDM_CUT, IDM_COPY, IDM_DELETE}) {
    EXPECT_TRUE(IsGreyed(command)) << command;
  }
  Run(IDM_SELECT_ALL);
  EXPECT_FALSE(IsGreyed(IDM_CUT));
  Run(IDM_CUT);
  EXPECT_FALSE(IsGreyed(IDM_PASTE));
  // Alt+Backspace is the older key for Undo.
  QueueKeys({VK_MENU, VK_BACK});
  EXPECT_SOON(Text(), "a\nb\nc");
  Run(IDM_REDO);
  EXPECT_EQ(Text(), "");
  // Brings the three lines back for the bookmarks; Redo had emptied the text.
  Run(IDM_PASTE);

  Select(2, 2);
  Run(IDM_TOGGLE_BOOKMARK);
  Select(0, 0);
  Run(IDM_NEXT_BOOKMARK);
  EXPECT_EQ(CaretLine(), 2);
  Run(IDM_CLEAR_BOOKMARKS);
  Select(0, 0);
  Run(IDM_PREVIOUS_BOOKMARK);
  EXPECT_EQ(CaretLine(), 1);
}

TEST_F(Frame, TheTextTakesTheRoomOfAHiddenToolbar) {
  Open();
  EXPECT_TRUE(GetMenuState(OpenMenu(4), IDM_TOOLBAR, 0) & MF_CHECKED);
  Run(IDM_TOOLBAR);
  EXPECT_EQ(EditTop(), 0);
  EXPECT_FALSE(GetMenuState(OpenMenu(4), IDM_TOOLBAR, 0) & MF_CHECKED);
}

TEST_F(Frame, TheStatusBarExplainsMenusAndItems) {
  Open();
  // Keys in one call are pressed together, so F10 and Right need two calls: the first enters the
  // menu bar, the second moves on to the Edit menu.
  QueueKeys({VK_F10});
  QueueKeys({VK_RIGHT});
  EXPECT_SOON(StatusText(0), "Undo, cut, copy, and paste");
  QueueText("d");
  EXPECT_SOON(StatusText(0), "Single step into a function");
  QueueKeys({VK_MENU});
  EXPECT_SOON(StatusText(0), "Ready");
}

TEST_F(Frame, AScriptOpensTheEditorAndWaitsForIt) {
  const std::string path = WriteFile("Other.bas", "Beep");
  // The script prints only after the editor has closed, so this check completes after Close below.
  OpenBy([&] { EXPECT_EQ(Printed("ScriptEditor \"" + path + "\"\nPrint 1"), "1"); });
  EXPECT_EQ(Text(), "Beep");
  // One editor is open already; a second is refused, with error 17 when a script asks.
  EXPECT_EQ(talScriptEditor(nullptr, nullptr, SW_SHOWNORMAL, 0), HRESULT_FROM_WIN32(ERROR_BUSY));
  EXPECT_EQ(ErrorOf("ScriptEditor \"\"").number, 17);
  Close();
}

TEST_F(Frame, TheHostsTypeLibraryNamesFunctionsFromThenOn) {
  params.pszTypeLib = "stdole2.tlb";
  Open();
  Close();
  WORD tokenClass = 0, length = 0;
  const char* name = nullptr;
  // The 12 characters are the 11 of the name and the blank. The name is still known although the
  // editor has closed.
  ASSERT_EQ(talGetAttributes("LoadPicture ", 12, &tokenClass, &length, &name, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(tokenClass, TAL_TOKEN_FUNCTION);
}

TEST_F(Frame, TheHostMayShowItsOwnAboutBox) {
  // Static, because a lambda that is to become a plain function pointer cannot capture.
  static HRESULT answer;
  params.pfnAbout = [](HWND, DLGPROC) CALLBACK { return answer; };
  Open();
  answer = S_OK;
  Run(IDM_ABOUT);

  // This answer leaves the box to the editor. It is modal, hence Post in place of Run.
  answer = E_NOTIMPL;
  Post(IDM_ABOUT);
  const HWND box = Dialog("About Verdane Talmic Script Editor");
  EXPECT_EQ(WindowText(GetDlgItem(box, IDC_VERSION)), "Verdane Talmic 4.230");
  Dismiss(box, IDOK);
}

}  // namespace
}  // namespace talmic::test
