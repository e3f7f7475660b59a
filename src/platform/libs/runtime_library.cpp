/*
 * Opens a shared library by the first name that loads, then runs the caller's fill, whose lookups
 * record the first missing function.
 */
#include "platform/libs/runtime_library.h"

#include <dlfcn.h>

namespace platform::libs {

void* Symbols::find(const char* name) {
    void* address = dlsym(handle_, name);
    if (!address && missing_.empty()) missing_ = name;
    return address;
}

std::string open_library(std::initializer_list<const char*> sonames, const char* package,
                         const std::function<void(Symbols&)>& fill) {
    void* handle = nullptr;
    const char* opened = nullptr;
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols out of other libraries' lookups.
    for (const char* name : sonames)
        if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) {
            opened = name;
            break;
        }
    if (!handle) return std::string("cannot load ") + *sonames.begin() + " (install " + package + ")";
    Symbols symbols(handle);
    fill(symbols);
    if (!symbols.missing().empty()) return std::string(opened) + " lacks " + symbols.missing();
    return "";
}

}  // namespace platform::libs
