// The store's profile names on any bytes: the name rule and the database agree. A name the rule
// accepts becomes a profile that reads back byte for byte; any other is refused and adds nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/store/local_database.h"

namespace {

// A fresh in-memory database every so many names, so that a long run does not fill the memory.
engine::store::LocalDatabase& Database() {
    static engine::store::LocalDatabase db;
    static int uses = 0;
    if (++uses % 10000 == 0) db.Close();
    if (!db.isOpen()) {
        engine::store::LocalStoreSettings settings;
        settings.database = ":memory:";
        settings.applicationId = "fuzz";
        settings.userName = "first";
        if (db.Open(settings).isError) std::abort();
    }
    return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    engine::store::LocalDatabase& db = Database();
    const bool valid = engine::store::IsValidProfileName(name);
    const auto selected = db.SelectProfile(name);
    if (valid != !selected.isError) std::abort();
    if (valid && (selected.payload.name != name || db.viewer().name != name)) std::abort();
    if (!valid && selected.code != engine::store::kErrorInvalidArgument) std::abort();
    return 0;
}
