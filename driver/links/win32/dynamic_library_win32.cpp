#include <windows.h>

#include "links/usb/dynamic_library.h"

namespace ondex::usb {

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const std::string& name) {
    HMODULE handle = LoadLibraryA(name.c_str());
    return handle ? std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle)) : nullptr;
}

DynamicLibrary::~DynamicLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* DynamicLibrary::Symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace ondex::usb
