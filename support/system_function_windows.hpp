#pragma once
// A function of a system library that is already loaded, looked up when the program runs rather
// than imported, so that the program still starts on a system (or a Wine) that lacks it.

#include <windows.h>

namespace vornika {

// Null where the module is not loaded or has no such function.
template <class Function>
Function systemFunction(const wchar_t* module, const char* name) {
    const HMODULE loaded = GetModuleHandleW(module);
    const FARPROC found = loaded ? GetProcAddress(loaded, name) : nullptr;
    // Through void(*)() as the one cast between function pointer types that GCC does not flag.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

}  // namespace vornika
