// errno to the DOS error numbers the programs report.
#include "platform/error_path.h"

#include <cerrno>

namespace air {

// An errno not listed becomes 57. Data files come here through DataFileError, which first takes
// out the codes that would give 24 or 25.
int DosErrorFromErrno(int err) {
    switch (err) {
    case 0: return 0;
    case ENOENT: return dos::FileNotFound;
    case ENOTDIR: return dos::PathNotFound;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG: return dos::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return dos::PermissionDenied;
    case EISDIR:
    case ETXTBSY:
    case ELOOP: return dos::PathFileAccess;
    case ENAMETOOLONG:
    case EINVAL: return dos::BadFileName;
    case EMFILE:
    case ENFILE: return dos::TooManyFiles;
    // 24 and 25 are the numbers of a device that may become ready, so these cases suit the
    // printer, not a data file.
    case EAGAIN:
    case ENXIO:
    case EBUSY: return dos::DeviceTimeout;
    case EPIPE:
    case ENODEV: return dos::DeviceFault;
    case ENOMEDIUM: return dos::DiskNotReady;
    default: return dos::DeviceIo;
    }
}

}  // namespace air
