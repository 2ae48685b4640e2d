#pragma once
// The stand-in's book of rules, in two kinds kept apart: the reference's rules (what WebView2's
// documentation says a program must do, each cited where it is checked) and the program's own
// acceptance checks (what this program promises on top, e.g. its folder or its origin policy).
// Every one checked is counted; a failed one is printed at once on one line naming it, and the
// run ends with the counts of both kinds.
//   webview2-standin: BROKEN <reference rule>: <what happened>
//   webview2-standin: REJECTED <program check>: <what happened>
//   webview2-standin: <N> reference rules checked, <M> broken; <K> program checks, <L> rejected

#include <windows.h>

#include <string>

namespace standin {

void log(const std::string& line);  // "webview2-standin: <line>" on standard error
// A rule of WebView2's reference.
bool rule(bool held, const char* name, const std::string& detail = {});
// One of the program's own acceptance checks: not the reference's word.
bool accept(bool held, const char* name, const std::string& detail = {});
// A method of the reference the stand-in does not implement: the run cannot vouch for it.
HRESULT unimplemented(const char* method);
void printSummary();

// The thread that made the environment: the only one the reference lets use WebView2's objects.
void setBrowserThread();
bool onBrowserThread();
void checkThread(const char* call);

std::string narrow(const wchar_t* text);
std::wstring widen(const std::string& text);
// A copy for an out-parameter, freed by the caller with CoTaskMemFree as the reference says.
HRESULT copyOut(const std::wstring& text, LPWSTR* out);
// A plain value for an out-parameter.
template <class T>
HRESULT giveOut(T value, T* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

}  // namespace standin
