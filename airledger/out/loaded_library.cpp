// Loading a library by its shared-object name, as the dynamic linker would
// have at start (the same search path), and taking its functions by name.
// The names are the ones the build found (AIR_*_SONAME).
#include "airledger/out/loaded_library.h"

#include <dlfcn.h>

#include <string>

#include "airledger/log/ledger_folder.h"

namespace air::ledger {

namespace {

// An open library; the handle stays open for the life of the process, as
// its functions are used until it ends.
class Library {
public:
    Library(const char* soname, const char* package, const char* purpose) : soname_(soname) {
        handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            const std::string from = *package ? std::string(" (Debian package ") + package + ")" : "";
            throw LedgerError(std::string(purpose) + " needs the library " + soname + from +
                              ", which cannot be loaded: " + (why ? why : "not found"));
        }
    }
    template <class Pointer>
    void Take(Pointer& pointer, const char* name) const {
        pointer = reinterpret_cast<Pointer>(dlsym(handle_, name));
        if (!pointer) throw LedgerError(std::string("the library ") + soname_ + " has no function " + name);
    }

private:
    const char* soname_;
    void* handle_ = nullptr;
};

#define AIR_LIBRARY_TAKE(name) library.Take(table.name, #name);

CupsLibrary LoadCups() {
    const Library library(AIR_CUPS_SONAME, AIR_CUPS_PACKAGE, "printing");
    CupsLibrary table;
    AIR_CUPS_FUNCTIONS(AIR_LIBRARY_TAKE)
    return table;
}

ArchiveLibrary LoadArchive() {
    const Library library(AIR_ARCHIVE_SONAME, AIR_ARCHIVE_PACKAGE, "a backup");
    ArchiveLibrary table;
    AIR_ARCHIVE_FUNCTIONS(AIR_LIBRARY_TAKE)
    return table;
}

#undef AIR_LIBRARY_TAKE

}  // namespace

const CupsLibrary& Cups() {
    static const CupsLibrary cups = LoadCups();
    return cups;
}

const ArchiveLibrary& Archive() {
    static const ArchiveLibrary archive = LoadArchive();
    return archive;
}

}  // namespace air::ledger
