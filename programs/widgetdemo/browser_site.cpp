// The least an in-place OLE container needs: the browser asks its site for
// the window to live in and for a frame, and draws itself inside the host.
#include "browser_site.h"

#include <exdisp.h>
#include <ole2.h>

namespace {

// One object plays the client site, the in-place site and the frame, so the three roles share one
// host window and one reference count. embedBrowser creates it and hands it to the browser, which
// then calls back into it during activation.
class BrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
    explicit BrowserSite(HWND host) : host_(host) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // IUnknown is reached through three bases, so a direct cast would be ambiguous. The
        // IOleClientSite path is used each time, which keeps the object's identity pointer the
        // same. IOleWindow has two candidates as well and is answered by the site.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
            *object = static_cast<IOleInPlaceSite*>(this);
        else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
            *object = static_cast<IOleInPlaceFrame*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // Reached on a match only, since the failing branch has already returned; the pointer
        // handed out carries its own reference.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is copied to a local because the member can't be read once the object has
        // deleted itself.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return left;
    }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    // The output is cleared even though the call fails, so a caller never holds an uninitialised
    // pointer.
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override
    {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, shared by the site and the frame
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        *window = host_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                               LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override
    {
        *frame = this;
        // The frame pointer given out is this same object, so it needs a reference that the caller
        // releases later.
        AddRef();
        *document = nullptr;
        // Position and clip are both the host's full client area, starting at 0,0, so the browser
        // fills the host.
        GetClientRect(host_, position);
        *clip = *position;
        info->fMDIApp = FALSE;
        // The frame window reported here is the top-level ancestor, while GetWindow answers with
        // the host itself.
        info->hwndFrame = GetAncestor(host_, GA_ROOT);
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow and IOleInPlaceFrame: no tool space, menus or status line.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says the keystroke was not used here.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    // Private, so the object can't live on the stack or be deleted from outside; Release is the
    // way to end it.
    ~BrowserSite() = default;

    HWND host_;
    // Starts at one for the creator, which embedBrowser gives back with its final Release.
    LONG references_ = 1;
};

}  // namespace

// Needs COM initialised on the calling thread, as wWinMain does before it builds the window.
bool embedBrowser(HWND host, const wchar_t* address)
{
    IOleObject* object = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(&object))) ||
        !object)
        return false;
    auto* site = new BrowserSite(host);
    RECT place{};
    GetClientRect(host, &place);
    IWebBrowser2* browser = nullptr;
    // The order matters: activation asks the site for its window and frame, so the site is set
    // first. The chain stops at the first failure, and `browser` is filled by its last call, so it
    // needs a Release only when the whole chain succeeded.
    bool embedded = SUCCEEDED(object->SetClientSite(site)) &&
                    SUCCEEDED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, host, &place)) &&
                    SUCCEEDED(object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) &&
                    browser;
    if (embedded) {
        BSTR text = SysAllocString(address);
        // A failed navigation clears the flag again and so takes the same teardown path as a
        // failed activation.
        embedded = SUCCEEDED(browser->Navigate(text, nullptr, nullptr, nullptr, nullptr));
        SysFreeString(text);
        browser->Release();
    }
    if (!embedded) {
        // Closing comes first, while the object still has its site; clearing the site then makes
        // it drop its reference, so the Release below can free the site.
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
    }
    // The browser keeps its site; both live until the process ends, like the
    // program's other resources.
    site->Release();
    if (!embedded)
        object->Release();
    return embedded;
}
