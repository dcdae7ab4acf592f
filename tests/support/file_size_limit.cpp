/*
 * Lowers the process's soft file size limit in the constructor and puts the saved limit and signal
 * handler back in the destructor.
 */
#include "tests/support/file_size_limit.h"

#include <signal.h>
#include <sys/resource.h>

namespace testing_support {

FileSizeLimit::FileSizeLimit(off_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    saved_ = limit.rlim_cur;
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    savedSignal_ = signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(saved_);
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, savedSignal_);
}

}  // namespace testing_support
