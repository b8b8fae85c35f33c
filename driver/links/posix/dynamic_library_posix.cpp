#include <dlfcn.h>

#include "links/usb/dynamic_library.h"

namespace ondex::usb {

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const std::string& name) {
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle ? std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle)) : nullptr;
}

DynamicLibrary::~DynamicLibrary() { dlclose(handle_); }

void* DynamicLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace ondex::usb
