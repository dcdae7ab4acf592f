// The replay file's reader on any bytes: a recording or a one-line reason, never a crash, and a
// recording it accepts encodes and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/xr/xr_recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<engine::xr::Recording> recording = engine::xr::ParseRecording(bytes, &error);
    if (!recording) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const std::string encoded = engine::xr::EncodeRecording(*recording);
    const std::optional<engine::xr::Recording> again = engine::xr::ParseRecording(encoded, &error);
    if (!again || engine::xr::EncodeRecording(*again) != encoded) std::abort();
    return 0;
}
