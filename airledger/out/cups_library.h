// libcups, loaded the first time something is sent to a printer rather than
// at every start of airledger: most commands never print, and the library
// with what it brings (TLS, Kerberos, service discovery, D-Bus) is about
// half of the time airledger takes to start.
#pragma once

#include <cups/cups.h>

namespace air::ledger {

// The functions of libcups that printing calls, one list: the table below
// holds a pointer for each, with the type cups.h declares.
#define AIR_CUPS_FUNCTIONS(X)                                                                              \
    X(cupsServer)                                                                                          \
    X(ippPort) X(cupsEncryption) X(cupsLastError) X(cupsLastErrorString) X(ippErrorString) X(httpConnect2) \
        X(httpClose) X(cupsGetNamedDest) X(cupsFreeDests) X(cupsCreateJob) X(cupsStartDocument)            \
            X(cupsWriteRequestData) X(cupsFinishDocument) X(cupsCancelJob2)

struct CupsLibrary {
#define AIR_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    AIR_CUPS_FUNCTIONS(AIR_CUPS_POINTER)
#undef AIR_CUPS_POINTER
};

// The library, loaded once; throws LedgerError, saying what is missing,
// when it cannot be loaded or lacks one of the functions.
const CupsLibrary& Cups();

}  // namespace air::ledger
