// Shared libraries loaded when a command first needs them rather than at
// every start of airledger: libcups (printing) and libarchive (backups),
// with what they bring (TLS, Kerberos, service discovery, D-Bus, XML,
// Unicode tables), were most of the time airledger took to start, and most
// commands need neither.
//
// Each library's functions are one list; its table holds a pointer for
// each, with the type the library's header declares, filled by name when
// the table is first asked for.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <cups/cups.h>

namespace air::ledger {

#define AIR_CUPS_FUNCTIONS(X)                                                                              \
    X(cupsServer)                                                                                          \
    X(ippPort) X(cupsEncryption) X(cupsLastError) X(cupsLastErrorString) X(ippErrorString) X(httpConnect2) \
        X(httpClose) X(cupsGetNamedDest) X(cupsFreeDests) X(cupsCreateJob) X(cupsStartDocument)            \
            X(cupsWriteRequestData) X(cupsFinishDocument) X(cupsCancelJob2)

#define AIR_ARCHIVE_FUNCTIONS(X)                                                                                       \
    X(archive_entry_filetype)                                                                                          \
    X(archive_entry_free) X(archive_entry_hardlink) X(archive_entry_new) X(archive_entry_pathname)                     \
        X(archive_entry_set_filetype) X(archive_entry_set_gid) X(archive_entry_set_mtime)                              \
            X(archive_entry_set_pathname) X(archive_entry_set_perm) X(archive_entry_set_size) X(archive_entry_set_uid) \
                X(archive_entry_size) X(archive_errno) X(archive_error_string) X(archive_filter_bytes)                 \
                    X(archive_format) X(archive_read_data) X(archive_read_free) X(archive_read_header_position)        \
                        X(archive_read_new) X(archive_read_next_header) X(archive_read_open)                           \
                            X(archive_read_support_format_tar) X(archive_set_error) X(archive_write_close)             \
                                X(archive_write_data) X(archive_write_free) X(archive_write_header)                    \
                                    X(archive_write_new) X(archive_write_open)                                         \
                                        X(archive_write_set_bytes_in_last_block) X(archive_write_set_format_ustar)

#define AIR_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;

struct CupsLibrary {
    AIR_CUPS_FUNCTIONS(AIR_LIBRARY_POINTER)
};
struct ArchiveLibrary {
    AIR_ARCHIVE_FUNCTIONS(AIR_LIBRARY_POINTER)
};

#undef AIR_LIBRARY_POINTER

// The libraries, each loaded once; throw LedgerError, saying what is
// missing, when the library cannot be loaded or lacks one of the functions.
const CupsLibrary& Cups();
const ArchiveLibrary& Archive();

}  // namespace air::ledger
