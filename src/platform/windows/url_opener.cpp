#include "platform/url_opener.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/windows/utf16.h"

namespace {

// The shell may hand a link to an extension that runs through COM, so the
// calling thread (a worker, or the window thread) gets COM first. A thread
// that already has it in another mode keeps that mode.
class ComForThisCall {
public:
    ComForThisCall()
        : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComForThisCall() {
        if (initialised_) CoUninitialize();
    }
    ComForThisCall(const ComForThisCall&) = delete;
    ComForThisCall& operator=(const ComForThisCall&) = delete;

private:
    bool initialised_;
};

}  // namespace

bool open_url(const std::string& url) {
    ComForThisCall com;
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}
