/*
 * Loads the first soname that dlopen accepts and looks up symbols in it, keeping in `failure` the
 * first reason either step came up short.
 */
#include "relam/files/sharedlibrary.h"

#include <dlfcn.h>

namespace relam {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> sonames) {
    for (const char* soname : sonames) {
        // Local, so that its symbols never stand in for another library's.
        handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            // A later soname loaded, so the refusals of the earlier ones no longer count.
            failure.clear();
            return;
        }
        if (failure.empty()) {
            const char* report = dlerror();
            failure = report != nullptr ? report : soname;
        }
    }
}

void* SharedLibrary::find(const char* name) {
    if (handle == nullptr) return nullptr;
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr && failure.empty()) failure = std::string("no function ") + name;
    return symbol;
}

}  // namespace relam
