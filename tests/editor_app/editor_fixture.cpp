/*
 * Runs the editor on a second thread while the test plays the user through window messages and
 * real input. OpenBy starts that thread and waits for the frame and its edit window, which the
 * other helpers then use. The thread's number tells the editor's windows from others, and an
 * atomic flag says when the editor has returned. Closing waits for that flag and joins the thread,
 * which TearDown does for a test that left the editor open, before it removes the folder.
 */
#include "tests/editor_app/editor_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace talmic::test {
namespace {

constexpr char kDialogClass[] = "#32770";
// The text of a message box has the identifier -1, here as 16 bits.
constexpr int kBoxTextId = 0xFFFF;

// GetFocus sees only the calling thread, so the editor's focus is asked for by its thread. IsChild
// is false for the window itself: the focus has to be on something inside it.
bool HasFocusWithin(HWND window) {
  GUITHREADINFO info{sizeof info};
  return GetForegroundWindow() == window &&
         GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
         IsChild(window, info.hwndFocus);
}

// Without a window manager nobody else hands the keyboard on.
void GiveKeyboard(HWND window) {
  EXPECT_TRUE(WaitFor([&] {
    SetForegroundWindow(window);
    return HasFocusWithin(window);
  }));
}

}  // namespace

void EditorTest::SetUp() {
  // The process number keeps test programs that run side by side out of each other's folders.
  const auto folder =
      std::filesystem::temp_directory_path() / ("editor" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directory(folder);
  // Joining an empty name adds the trailing separator, so that PathOf can simply append.
  m_folder = (folder / "").string();
}

void EditorTest::TearDown() {
  if (m_thread.joinable()) Close();
  // Windows doesn't remove a folder that is a process's current one, and a file dialog may have
  // made it so.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(m_folder);
}

void EditorTest::Open(const std::string& file) {
  OpenBy([this, file] {
    EXPECT_EQ(talScriptEditor(&params, file.c_str(), SW_SHOWNORMAL, flags), S_OK);
  });
}

void EditorTest::OpenBy(std::function<void()> runEditor) {
  m_closed = false;
  m_thread = std::thread([this, runEditor] {
    // Stored before any window is made, because the search for the frame compares window owners
    // with it.
    m_threadId = GetCurrentThreadId();
    OleInitialize(nullptr);
    runEditor();
    OleUninitialize();
    // Last of all, so a set flag means that the editor has returned and OLE is shut down.
    m_closed = true;
  });
  // The assignment is the condition: the wait ends at the first window that isn't null.
  ASSERT_TRUE(WaitFor([&] { return frame = FindWindowOfEditor(kTitle, nullptr); }));
  edit = FindWindowExA(frame, nullptr, TAL_EDIT_CLASSA, nullptr);
  EXPECT_TRUE(WaitFor([&] { return EditTop() > 0; })) << "No room for the toolbar";
  GiveKeyboard(frame);
}

void EditorTest::Close() {
  // With the flag cleared, leaving doesn't ask whether to save.
  SendMessageA(edit, EM_SETMODIFY, FALSE, 0);
  Post(IDM_EXIT);
  WaitUntilClosed();
}

void EditorTest::WaitUntilClosed() {
  EXPECT_TRUE(WaitFor([&] { return m_closed.load(); }));
  // After a failure, dialogs may be open: each of their loops ends with the quit message.
  while (!m_closed) {
    PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
    SleepEx(100, FALSE);
  }
  m_thread.join();
}

HWND EditorTest::FindWindowOfEditor(const char* windowClass, const char* title) const {
  for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, windowClass, title));) {
    const bool ours = GetWindowThreadProcessId(window, nullptr) == m_threadId;
    // A disabled window is one that waits behind a modal dialog, so it is passed over.
    if (ours && IsWindowVisible(window) && IsWindowEnabled(window)) return window;
  }
  return nullptr;
}

HWND EditorTest::Dialog(const char* title) {
  HWND dialog = nullptr;
  EXPECT_TRUE(WaitFor([&] { return dialog = FindWindowOfEditor(kDialogClass, title); }))
      << "No dialog " << testing::PrintToString(title);
  if (dialog) GiveKeyboard(dialog);
  return dialog;
}

void EditorTest::Dismiss(HWND dialog, int button) {
  // Read while the dialog still exists; afterwards its owner can't be found.
  const HWND owner = GetWindow(dialog, GW_OWNER);
  PostMessageA(dialog, WM_COMMAND, button, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  // An owner that is still disabled has another dialog in front of it, which should keep the
  // foreground.
  if (IsWindowEnabled(owner)) SetForegroundWindow(owner);
}

std::string EditorTest::Answer(int button, const char* title) {
  const HWND box = Dialog(title);
  const std::string text = WindowText(GetDlgItem(box, kBoxTextId));
  Dismiss(box, button);
  return text;
}

void EditorTest::ChooseFile(const char* title, const std::string& path) {
  const HWND dialog = Dialog(title);
  const HWND name = GetDlgItem(dialog, cmb13);
  // File dialogs come with a combo box or a plain edit field for the name, so the second is used
  // where the first is absent.
  SetWindowTextA(name ? name : GetDlgItem(dialog, edt1), path.c_str());
  Dismiss(dialog, IDOK);
}

int EditorTest::EditTop() {
  RECT bounds{};
  GetWindowRect(edit, &bounds);
  POINT corner{bounds.left, bounds.top};
  ScreenToClient(frame, &corner);
  return corner.y;
}

std::string EditorTest::Text() {
  std::string text = WindowText(edit);
  std::erase(text, '\r');
  return text;
}

std::pair<int, int> EditorTest::Selection() {
  CHARRANGE range{};
  SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  return {range.cpMin, range.cpMax};
}

HMENU EditorTest::OpenMenu(int position) {
  const HMENU menu = GetSubMenu(GetMenu(frame), position);
  // Nothing opens on the screen; the message makes the editor bring the items up to date as it
  // would for a user.
  SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), position);
  return menu;
}

std::string EditorTest::ItemText(HMENU menu, UINT command) {
  char text[2 * MAX_PATH] = "";
  GetMenuStringA(menu, command, text, sizeof text, MF_BYCOMMAND);
  return text;
}

std::string EditorTest::WriteFile(const std::string& name, const std::string& text) const {
  // The temporary stream closes at the end of this statement, so the file is complete when its
  // path is returned.
  std::ofstream(PathOf(name)) << text;
  return PathOf(name);
}

std::string EditorTest::ReadFile(const std::string& path) {
  return (std::ostringstream() << std::ifstream(path).rdbuf()).str();
}

}  // namespace talmic::test
