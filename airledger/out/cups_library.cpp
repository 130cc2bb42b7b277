// Loading libcups by its shared-object name, as the dynamic linker would
// have at start (the same search path), and taking its functions by name.
#include "airledger/out/cups_library.h"

#include <dlfcn.h>

#include <string>

#include "airledger/log/ledger_folder.h"

#ifndef AIR_CUPS_SONAME
#define AIR_CUPS_SONAME "libcups.so.2"
#endif

namespace air::ledger {

namespace {

CupsLibrary Load() {
    void* handle = dlopen(AIR_CUPS_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw LedgerError(std::string("printing needs the CUPS library " AIR_CUPS_SONAME
                                      " (Debian package libcups2), which cannot be loaded: ") +
                          (why ? why : "not found"));
    }
    // The handle stays open for the life of the process: the functions are
    // used until it ends.
    CupsLibrary cups;
#define AIR_CUPS_RESOLVE(name)                                                                                    \
    cups.name = reinterpret_cast<decltype(cups.name)>(dlsym(handle, #name));                                      \
    if (!cups.name)                                                                                               \
        throw LedgerError("the CUPS library " AIR_CUPS_SONAME " has no function " #name " (a libcups older than " \
                                                                                        "1.6?)");
    AIR_CUPS_FUNCTIONS(AIR_CUPS_RESOLVE)
#undef AIR_CUPS_RESOLVE
    return cups;
}

}  // namespace

const CupsLibrary& Cups() {
    static const CupsLibrary cups = Load();
    return cups;
}

}  // namespace air::ledger
