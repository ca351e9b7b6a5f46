// The editor control, in the ActiveX container of Windows' atl.dll and on its own.
#include <gtest/gtest.h>
#include <olectl.h>
#include <richedit.h>

#include <filesystem>
#include <vector>

#include "editor/window/edit_messages.h"
#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/handles.h"
#include "platform/variant.h"
#include "resources/talmic_idl.h"
#include "tests/support/desktop.h"
#include "tests/support/test_object.h"

namespace talmic::test {
namespace {

// Hears the control's events and the changes of its properties.
struct Listener : IDispatch, IPropertyNotifySink {
  // Agrees to any interface. The two bases have separate vtables, so the property sink needs its
  // own pointer; other requests get the start of the object, which is its IDispatch.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    const bool properties = iid == IID_IPropertyNotifySink;
    *out = properties ? static_cast<IPropertyNotifySink*>(this) : static_cast<void*>(this);
    AddRef();
    return S_OK;
  }
  // Counts without ever deleting, as the listener is a member of the fixture. TearDown expects the
  // count to be back at zero.
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  STDMETHODIMP_(ULONG) Release() override { return --references; }
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    // Event 1 is the change of the text; any other id is counted as a change of the selection.
    ++(id == 1 ? changes : selectionChanges);
    return S_OK;
  }
  STDMETHODIMP OnChanged(DISPID id) override {
    changedProperties.push_back(id);
    return S_OK;
  }
  // S_FALSE forbids the change that the control is asking about.
  STDMETHODIMP OnRequestEdit(DISPID) override { return editAnswer; }

  ULONG references = 0;
  int changes = 0;
  int selectionChanges = 0;
  std::vector<DISPID> changedProperties;
  HRESULT editAnswer = S_OK;
};

// Notes what a container is told of the control's picture, data and life.
struct AdviseLog : IAdviseSinkEx {
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // Admits to the plain IAdviseSink but not to IAdviseSinkEx, although it implements it, so a
    // caller that asks sees an ordinary sink.
    if (iid != IID_IUnknown && iid != IID_IAdviseSink) return E_NOINTERFACE;
    return CComPtr2<IAdviseSink>(this).CopyTo(out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  STDMETHODIMP_(ULONG) Release() override { return --references; }
  STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM* medium) override {
    // A notification may come without data, and its medium is then not a metafile.
    log += medium->tymed == TYMED_MFPICT ? "picture;" : "nothing;";
  }
  STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override { log += "view;"; }
  STDMETHODIMP_(void) OnViewStatusChange(DWORD) override {}
  STDMETHODIMP_(void) OnRename(IMoniker*) override {}
  STDMETHODIMP_(void) OnSave() override { log += "save;"; }
  STDMETHODIMP_(void) OnClose() override { log += "close;"; }

  ULONG references = 0;
  std::string log;
};

// Stands in front of a real site and says that its form is being designed.
struct AmbientSite : IOleClientSite {
  // Questions about ambient properties go to the object below and all others to the real site,
  // whose other interfaces the control needs to become active. The container's own ambients are
  // hidden in this way.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    return iid == IID_IDispatch ? ambients.QueryInterface(iid, out)
                                : inner->QueryInterface(iid, out);
  }
  // Fixed counts, since the site lives on the test's stack. The control therefore has to let go of
  // it before the test returns.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP SaveObject() override { return S_OK; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOTIMPL; }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  struct : TestObject {
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
      // User mode is the one property that is answered; false means that the form is being
      // designed.
      if (id != DISPID_AMBIENT_USERMODE) return DISP_E_MEMBERNOTFOUND;
      result->vt = VT_BOOL;
      result->boolVal = VARIANT_FALSE;
      return S_OK;
    }
  } ambients;
  CComPtr2<IOleClientSite> inner;
};

// The caller names the function's type, as it cannot be deduced. The library is not freed here, so
// the pointer stays valid.
template <typename Function>
Function Export(const char* library, const char* name) {
  return FindExport<Function>(LoadLibraryA(library), name);
}

// Makes a control without container or window. The class must be registered first, which
// SetUpTestSuite does. On failure the test is marked as failed and the pointer stays empty.
CComPtr2<ITalmicEdit> NewControl() {
  CComPtr2<ITalmicEdit> control;
  EXPECT_EQ(CoCreateInstance(__uuidof(TalmicEdit), nullptr, CLSCTX_INPROC_SERVER,
                             __uuidof(ITalmicEdit), control.PutVoid()),
            S_OK);
  return control;
}

// The control hands over a string that the Bstr frees; the result is a copy of its own.
std::wstring TextOf(const CComPtr2<ITalmicEdit>& control) {
  Bstr text;
  EXPECT_EQ(control->get_Text(text.Put()), S_OK);
  return std::wstring(text.View());
}

// Holds one control, with or without a container. Embed and Attach give it a window, while tests
// that assign NewControl alone work on one that has none. Listen connects the listener, which has
// to outlive the control and so is checked in TearDown.
class Control : public testing::Test {
 protected:
  using ServerFunction = HRESULT(WINAPI*)();

  static void SetUpTestSuite() {
    // Registration lets CoCreateInstance and the container find the control; AtlAxWinInit
    // registers the "AtlAxWin" window class that MakeContainer uses.
    ASSERT_EQ(Export<ServerFunction>("Talmic40", "DllRegisterServer")(), S_OK);
    ASSERT_TRUE(Export<BOOL(WINAPI*)()>("atl", "AtlAxWinInit")());
  }

  void TearDown() override {
    // The container lets go of the control first, then the test does. Only after both can the
    // control be gone and its hold on the listener with it.
    DestroyWindow(container);
    control.Reset();
    EXPECT_EQ(listener.references, 0u);
  }

  // The container makes the control from its ProgID.
  void Embed() {
    // An AtlAxWin window takes its text as the ProgID of the control to create.
    MakeContainer("Talmic.TalmicEdit");
    CComPtr2<IUnknown> object;
    Export<HRESULT(WINAPI*)(HWND, IUnknown**)>("atl", "AtlAxGetControl")(container, object.Put());
    control = QueryAs<ITalmicEdit>(object.Get());
    // A failed assertion leaves just this helper, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(control);
  }

  // The container takes the control as it is.
  void Attach() {
    // An empty text gives a container without a control; the one that the test has already made is
    // then attached.
    MakeContainer("");
    const auto attach =
        Export<HRESULT(WINAPI*)(IUnknown*, HWND, IUnknown**)>("atl", "AtlAxAttachControl");
    CComPtr2<IUnknown> site;
    ASSERT_EQ(attach(control.Get(), container, site.Put()), S_OK);
  }

  HWND Edit() {
    LONG window = 0;
    control->get_hWnd(&window);
    // Window handles fit into 32 bits, so the LONG of the interface loses nothing on 64-bit
    // Windows. The result is null while the control has no window.
    return static_cast<HWND>(LongToHandle(window));
  }

  template <class Interface>
  CComPtr2<Interface> As() {
    return QueryAs<Interface>(control.Get());
  }

  void Listen(REFIID iid) {
    CComPtr2<IConnectionPoint> point;
    ASSERT_EQ(As<IConnectionPointContainer>()->FindConnectionPoint(iid, point.Put()), S_OK);
    DWORD cookie = 0;
    // The cast is needed because the listener inherits IUnknown twice. The cookie is not kept: the
    // connection lasts until the control goes.
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(&listener), &cookie), S_OK);
  }

  Listener listener;
  HWND container = nullptr;
  CComPtr2<ITalmicEdit> control;

 private:
  void MakeContainer(const char* content) {
    container = CreateWindowExA(0, "AtlAxWin", content, WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(container);
  }
};

TEST_F(Control, FillsItsContainerAndTakesTheFocus) {
  ASSERT_NO_FATAL_FAILURE(Embed());
  EXPECT_EQ(WindowClass(Edit()), kEditWindowClass);
  EXPECT_TRUE(IsWindowVisible(Edit()));
  MoveWindow(container, 0, 0, 500, 200, TRUE);
  RECT bounds;
  GetWindowRect(Edit(), &bounds);
  // The container is a popup without a border at the screen's origin, so the right and bottom
  // edges equal its new width and height.
  EXPECT_EQ(std::pair(bounds.right, bounds.bottom), std::pair(500L, 200L));

  EXPECT_EQ(As<IOleObject>()->DoVerb(OLEIVERB_UIACTIVATE, nullptr, nullptr, 0, nullptr, nullptr),
            S_OK);
  // Activation must pass the focus on to the inner edit window.
  EXPECT_EQ(GetFocus(), Edit());
}

TEST_F(Control, FiresItsEventsUnlessTheyAreFrozen) {
  ASSERT_NO_FATAL_FAILURE(Embed());
  Listen(__uuidof(_ITalmicEditEvents));
  Type(Edit(), "ab");
  EXPECT_EQ(listener.changes, 2);
  // Typing moved the caret and may have been counted, so the count starts afresh.
  listener.selectionChanges = 0;
  SendMessageA(Edit(), EM_SETSEL, 0, 1);
  EXPECT_EQ(listener.selectionChanges, 1);

  As<IOleControl>()->FreezeEvents(TRUE);
  Type(Edit(), "c");
  // The event is lost and not kept for later: after thawing, one more change makes 3 and not 4.
  EXPECT_EQ(listener.changes, 2);
  As<IOleControl>()->FreezeEvents(FALSE);
  control->put_Text(Bstr(L"d").Get());
  EXPECT_EQ(listener.changes, 3);
}

TEST_F(Control, AsksBeforeItsTextIsSetAndTellsAfterwards) {
  control = NewControl();
  Listen(IID_IPropertyNotifySink);
  EXPECT_EQ(control->put_Text(Bstr(L"first").Get()), S_OK);
  listener.editAnswer = S_FALSE;
  EXPECT_EQ(control->put_Text(Bstr(L"second").Get()), S_FALSE);
  EXPECT_EQ(TextOf(control), L"first");
  // One entry, for "first". The refused text must not be reported as a change.
  EXPECT_EQ(listener.changedProperties, std::vector<DISPID>{DISPID_TEXT});
}

TEST_F(Control, QuickActivationConnectsTheSinksThatAreGiven) {
  control = NewControl();
  AdviseLog advise;
  QACONTAINER given{
      .cbSize = sizeof given, .pAdviseSink = &advise, .pPropertyNotifySink = &listener};
  // The 99 shows that the control writes the field: no event sink is given, so the cookie has to
  // come back as 0.
  QACONTROL answer{.cbSize = sizeof answer, .dwEventCookie = 99};
  ASSERT_EQ(As<IQuickActivate>()->QuickActivate(&given, &answer), S_OK);
  EXPECT_NE(answer.dwPropNotifyCookie, 0u);
  EXPECT_EQ(answer.dwEventCookie, 0u);

  DWORD cookie = 0;
  FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
  // The same log is now connected in three ways: as the view sink above, as a data sink here, and
  // as the object's sink below. The cookies are not needed, so one variable serves for both calls.
  ASSERT_EQ(As<IDataObject>()->DAdvise(&format, 0, &advise, &cookie), S_OK);
  ASSERT_EQ(As<IOleObject>()->Advise(&advise, &cookie), S_OK);
  control->put_Text(Bstr(L"Beep").Get());
  EXPECT_EQ(listener.changedProperties, std::vector<DISPID>{DISPID_TEXT});
  As<IOleObject>()->Close(OLECLOSE_SAVEIFDIRTY);
  // One change of the text gives the view and the data notice in this order. Closing then saves
  // first, because the text is unsaved, and reports the end last.
  EXPECT_EQ(advise.log, "view;picture;save;close;");
  // The control holds the log, which lives on the stack, and must release it before the test
  // returns.
  control.Reset();
  EXPECT_EQ(advise.references, 0u);
}

TEST_F(Control, AsAPartOfAnotherObjectEveryInterfaceLeadsBackToThatOne) {
  TestObject outer;
  CComPtr2<IUnknown> inner;
  // COM lets an aggregated object be created only through IID_IUnknown; that pointer is the inner
  // object's own identity, and the other interfaces are fetched through it.
  ASSERT_EQ(CoCreateInstance(__uuidof(TalmicEdit), &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             inner.PutVoid()),
            S_OK);
  for (const IID& iid : {__uuidof(ITalmicEdit),
                         IID_IDispatch,
                         IID_IViewObjectEx,
                         IID_IViewObject2,
                         IID_IViewObject,
                         IID_IOleInPlaceObjectWindowless,
                         IID_IOleInPlaceObject,
                         IID_IOleWindow,
                         IID_IOleInPlaceActiveObject,
                         IID_IOleControl,
                         IID_IOleObject,
                         IID_IPersistStreamInit,
                         IID_IPersist,
                         IID_ISupportErrorInfo,
                         IID_IConnectionPointContainer,
                         IID_ISpecifyPropertyPages,
                         IID_IQuickActivate,
                         IID_IPersistStorage,
                         IID_IDataObject,
                         IID_IProvideClassInfo,
                         IID_IProvideClassInfo2}) {
    const auto part = QueryAs<IUnknown>(inner.Get(), iid);
    // COM compares objects by their IUnknown, so asking any part for it must lead to the outer
    // object.
    EXPECT_EQ(QueryAs<IUnknown>(part.Get()).Get(), &outer) << std::hex << iid.Data1;
  }
  // The count is where it began: the parts passed their references to the outer object and gave
  // them back, and the inner object keeps none of its own.
  EXPECT_EQ(outer.references, 1);
}

TEST_F(Control, ShowsItsEarlierTextInColourAndKeepsWhatIsTyped) {
  control = NewControl();
  // There is no window yet, so the control has to keep the text itself. The Omega shows that
  // characters survive the move into the window, and the "\r\n" reads back as "\r".
  control->put_Text(Bstr(L"Dim x ' \u03A9\r\ny").Get());
  ASSERT_NO_FATAL_FAILURE(Attach());
  SendMessageA(Edit(), EM_SETSEL, 0, 3);
  CHARFORMATA format{sizeof format};
  SendMessageA(Edit(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  // "Dim" is selected. Plain black has no blue part, so a value above 0 shows that the keyword was
  // coloured.
  EXPECT_GT(GetBValue(format.crTextColor), 0);

  // The first line has 9 characters and its break is at 9, so "y" is at 10 and 11 is the end of
  // the text.
  SendMessageA(Edit(), EM_SETSEL, 11, 11);
  Type(Edit(), "z");
  EXPECT_EQ(TextOf(control), L"Dim x ' \u03A9\ryz");
  As<IOleInPlaceObject>()->InPlaceDeactivate();
  // Deactivating takes the window away, and the text typed into it must have been carried over to
  // the control.
  EXPECT_EQ(Edit(), nullptr);
  EXPECT_EQ(TextOf(control), L"Dim x ' \u03A9\ryz");
}

// The paragraph mark that ends every document is not part of the text.
TEST_F(Control, TheTextReadsBackAsItWasSet) {
  ASSERT_NO_FATAL_FAILURE(Embed());
  for (const std::wstring text : {L"", L"Beep", L"a\rb", L"a\r", L"\r\r"}) {
    control->put_Text(Bstr(text).Get());
    // Setting what was read would add a break in every round if the final mark were counted,
    // turning "a\r" into "a\r\r" and so on.
    for (int round = 0; round < 2; ++round) control->put_Text(Bstr(TextOf(control)).Get());
    EXPECT_EQ(TextOf(control), text);
  }
}

TEST_F(Control, InDesignModeTheTextIsTheProperty) {
  ASSERT_NO_FATAL_FAILURE(Embed());
  AmbientSite site;
  const auto object = As<IOleObject>();
  // The real site is kept as the inner one, because activation in the next step still needs its
  // interfaces.
  object->GetClientSite(site.inner.Put());
  object->SetClientSite(&site);
  ASSERT_EQ(object->DoVerb(OLEIVERB_SHOW, nullptr, &site, 0, nullptr, nullptr), S_OK);
  control->put_Text(Bstr(L"designed").Get());
  Type(Edit(), "typed");
  // What is typed into the window while designing does not reach the property.
  EXPECT_EQ(TextOf(control), L"designed");
  // The site does not count references, so the control must drop it before it goes out of scope.
  object->SetClientSite(nullptr);
}

TEST_F(Control, KeepsTextAndSizeThroughAStorage) {
  ASSERT_NO_FATAL_FAILURE(Embed());
  CComPtr2<IStorage> storage;
  // Without a name the storage is a temporary file, which is deleted on release.
  StgCreateDocfile(nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                   storage.Put());
  ASSERT_EQ(As<IPersistStorage>()->Save(storage.Get(), TRUE), S_OK);
  // Saving as the control's own storage clears the dirty state; typing sets it again, and the
  // second save replaces the first.
  EXPECT_EQ(As<IPersistStorage>()->IsDirty(), S_FALSE);
  Type(Edit(), "typed");
  EXPECT_EQ(As<IPersistStorage>()->IsDirty(), S_OK);
  ASSERT_EQ(As<IPersistStorage>()->Save(storage.Get(), TRUE), S_OK);
  SIZEL saved, loaded;
  As<IOleObject>()->GetExtent(DVASPECT_CONTENT, &saved);

  // From here As asks the new control, which has no container, so its size can only come from the
  // storage.
  control = NewControl();
  ASSERT_EQ(As<IPersistStorage>()->Load(storage.Get()), S_OK);
  EXPECT_EQ(TextOf(control), L"typed");
  As<IOleObject>()->GetExtent(DVASPECT_CONTENT, &loaded);
  EXPECT_EQ(std::pair(loaded.cx, loaded.cy), std::pair(saved.cx, saved.cy));
  EXPECT_EQ(As<IPersistStorage>()->IsDirty(), S_FALSE);
}

TEST_F(Control, AStreamThatIsCutShortChangesNothing) {
  control = NewControl();
  CComPtr2<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
  control->put_Text(Bstr(L"saved").Get());
  ASSERT_EQ(As<IPersistStreamInit>()->Save(stream.Get(), TRUE), S_OK);
  ULARGE_INTEGER size;
  As<IPersistStreamInit>()->GetSizeMax(&size);

  control->put_Text(Bstr(L"kept").Get());
  // The first pass cuts off one byte and the last leaves an empty stream. This relies on
  // GetSizeMax giving the exact size, since a stream that is one byte shorter must already fail.
  while (size.QuadPart-- > 0) {
    stream->SetSize(size);
    // Load reads from the current position, so every attempt has to go back to the start.
    stream->Seek({}, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(As<IPersistStreamInit>()->Load(stream.Get()), STG_E_READFAULT) << size.QuadPart;
  }
  // The text may be replaced only after the whole stream has been read.
  EXPECT_EQ(TextOf(control), L"kept");
}

TEST_F(Control, FilesAreLoadedAndSavedOrTheFailureIsAnswered) {
  const auto path = std::filesystem::temp_directory_path() / "control.bas";
  const Bstr name(path.native());
  // Saving works through the window, so a control without one refuses.
  EXPECT_EQ(NewControl()->SaveFile(name.Get()), OLE_E_NOT_INPLACEACTIVE);
  ASSERT_NO_FATAL_FAILURE(Embed());
  control->put_Text(Bstr(L"Beep").Get());
  EXPECT_EQ(control->SaveFile(name.Get()), S_OK);
  // A null BSTR stands for the empty string. Emptying the text makes sure that "Beep" comes from
  // the file.
  control->put_Text(nullptr);
  EXPECT_EQ(control->LoadFile(name.Get()), S_OK);
  EXPECT_EQ(TextOf(control), L"Beep");

  // Treats the file just saved as a folder, so the path cannot be created.
  EXPECT_TRUE(FAILED(control->SaveFile(Bstr((path / "below").native()).Get())));
  std::filesystem::remove(path);
  EXPECT_TRUE(FAILED(control->LoadFile(name.Get())));
}

TEST_F(Control, CommandsReachTheEditWindow) {
  ASSERT_NO_FATAL_FAILURE(Embed());
  control->put_Text(Bstr(L"a\rb").Get());
  SendMessageA(Edit(), EM_SETSEL, 2, 2);
  control->ToggleBreakpoint();
  EXPECT_EQ(SendMessageA(Edit(), EDM_BREAKPOINTOP, iopNext, 1), 2);
  control->ClearAllBreakpoints();
  // A negative answer means that no further breakpoint was found.
  EXPECT_LT(SendMessageA(Edit(), EDM_BREAKPOINTOP, iopNext, 1), 0);

  // Two insertions before the "b" make "Dim xb". They must be undone separately, so the first Undo
  // takes back just the "x".
  for (const char* text : {"Dim ", "x"}) {
    SendMessageA(Edit(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
  }
  control->Undo();
  EXPECT_EQ(TextOf(control), L"a\rDim b");
  control->Undo();
  // One Undo more than there were insertions: the text that was set through the property must
  // stay.
  control->Undo();
  EXPECT_EQ(TextOf(control), L"a\rb");

  // Has to be arranged before the dialog is opened, since ShowOptions does not return while a
  // modal dialog is up.
  OnNextDialog([](HWND dialog) {
    EXPECT_EQ(WindowText(dialog), "Options");
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  control->ShowOptions();
}

TEST_F(Control, AFindDialogThatWentWithItsOwnerMakesRoomForTheNext) {
  for (int round = 0; round < 2; ++round) {
    ASSERT_NO_FATAL_FAILURE(Embed());
    control->ShowFindDialog();
    EXPECT_TRUE(FindWindowA(nullptr, "Find")) << round;
    // Destroying the owner also destroys the Find dialog without a command to close it. The
    // control must notice, or the second round would find no dialog.
    DestroyWindow(container);
  }
}

TEST_F(Control, ALateBoundClientReachesTheSelection) {
  ASSERT_NO_FATAL_FAILURE(Embed());
  control->put_Text(Bstr(L"one two").Get());
  SendMessageA(Edit(), EM_SETSEL, 4, 7);
  // GetIDsOfNames takes pointers to writable strings, so a literal cannot be passed directly.
  wchar_t name[] = L"TextSelection";
  LPOLESTR names = name;
  DISPID id = 0;
  ASSERT_EQ(control->GetIDsOfNames(IID_NULL, &names, 1, 0, &id), S_OK);
  DISPPARAMS none{};
  // Owns the returned object and releases it at the end of the test.
  OwnedVariant selection;
  ASSERT_EQ(control->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, selection.Put(), nullptr,
                            nullptr),
            S_OK);
  ASSERT_EQ(selection.vt, VT_DISPATCH);
  Bstr text;
  // ITextSelection derives from IDispatch, so the pointer from the variant can be cast down.
  // Offsets 4 to 7 of "one two" are the second word.
  static_cast<ITextSelection*>(selection.pdispVal)->GetText(text.Put());
  EXPECT_EQ(text.View(), L"two");
}

TEST_F(Control, OffersADesignerItsPictureAndDescription) {
  control = NewControl();
  FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
  STGMEDIUM medium;
  ASSERT_EQ(As<IDataObject>()->GetData(&format, &medium), S_OK);
  // Whoever receives the medium has to free the metafile in it.
  ReleaseStgMedium(&medium);

  const Unique<HDC, DeleteDC> dc(CreateCompatibleDC(nullptr));
  const UniqueGdi<HBITMAP> bitmap(CreateBitmap(20, 20, 1, 1, nullptr));
  SelectObject(dc.get(), bitmap.get());
  // Starts from black, so the white pixel in the middle can only come from the control's drawing.
  PatBlt(dc.get(), 0, 0, 20, 20, BLACKNESS);
  const RECT bounds{0, 0, 20, 20};
  ASSERT_EQ(OleDraw(control.Get(), DVASPECT_CONTENT, dc.get(), &bounds), S_OK);
  EXPECT_EQ(GetPixel(dc.get(), 10, 10), RGB(255, 255, 255));

  GUID events;
  As<IProvideClassInfo2>()->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events);
  EXPECT_EQ(events, __uuidof(_ITalmicEditEvents));
  CComPtr2<ITypeInfo> coclass;
  EXPECT_EQ(As<IProvideClassInfo>()->GetClassInfo(coclass.Put()), S_OK);
  // The two values start out different, so they would not agree if both calls failed.
  DWORD own = 0, registered = 1;
  As<IOleObject>()->GetMiscStatus(DVASPECT_CONTENT, &own);
  OleRegGetMiscStatus(__uuidof(TalmicEdit), DVASPECT_CONTENT, &registered);
  EXPECT_EQ(own, registered);
  // The form "#101" stands for the integer id 101.
  EXPECT_TRUE(FindResourceA(GetModuleHandleA("Talmic40"), "#101", RT_BITMAP));
}

}  // namespace
}  // namespace talmic::test
