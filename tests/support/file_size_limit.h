#pragma once
// A write past a size fails part way, as on a full disk, whoever runs the test (root included).
#include <sys/types.h>

namespace testing_support {

// Sets the process's file size limit to bytes (and ignores the signal a longer write raises) for
// as long as it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(off_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long saved_ = 0;
    void (*savedSignal_)(int) = nullptr;
};

}  // namespace testing_support
