/*
 * Builds resource paths from the current data folder and reads or measures the files behind them.
 * ResourceFileRead packs its arguments into a record, runs ResourceReadJob through the loading
 * wait and turns the byte count into a result; ResourceFileSize opens the file directly on the
 * caller's thread.
 */
#include "platform/resource/Resource.h"

#include <cctype>

#include "platform/loading/Loading.h"
#include "platform/runix/base/FileStream.h"
#include "platform/runix/base/Log.h"
#include "platform/runix/base/Path.h"

namespace {

std::string& ResourceDataFolderText() {
    // Built on first use, so code running during static initialisation can already ask for the
    // folder.
    static std::string folder = kResourceDefaultDataFolder;
    return folder;
}

// What ResourceFileRead hands to its job.
struct ResourceReadJobRecord {
    std::string name; // data folder + resource name
    void* destination = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t bytesRead = 0; // written by the job
};

// Runs on the loading worker: touches only its record, the destination and a
// reader of its own.
void ResourceReadJob(void* argument) {
    auto* record = static_cast<ResourceReadJobRecord*>(argument);
    ResourceReader reader;
    std::uint64_t length = 0;
    // An empty file also lands here with a size of 0, which ResourceFileRead reports as -1.
    if (reader.ReadInto(record->destination, record->capacity, record->name, &length)) {
        record->bytesRead = reader.size;
        // A 100-byte file read with a capacity of 64 sets bytesRead to 64 and logs this warning.
        if (length > record->capacity)
            Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning1, "Resource",
                                       "%s holds %llu bytes, more than the %u the caller has room for; "
                                       "read only those",
                                       record->name.c_str(), static_cast<unsigned long long>(length),
                                       record->capacity);
    } else {
        record->bytesRead = 0;
    }
}

} // namespace

const std::string& GetResourceDataFolder() { return ResourceDataFolderText(); }

void SetResourceDataFolder(const std::string& folder) { ResourceDataFolderText() = folder; }

std::string ResourceRelativeName(const std::string& name) {
    const std::string& folder = ResourceDataFolderText();
    return (folder.empty() ? std::string(kResourceDefaultDataFolder) : folder) + name;
}

int ResourceFileRead(const std::string& name, void* destination, std::uint32_t capacity,
                     std::uint32_t* size) {
    ResourceReadJobRecord record;
    // The folder is joined before the job starts, so the worker never reads the shared folder
    // text. The resource root is left out because the reader adds its own.
    record.name = ResourceRelativeName(name);
    record.destination = destination;
    record.capacity = capacity;
    // The job writes into this stack record, so the wait has to last until it is done.
    VKC_AsynDoByLoadingMode(ResourceReadJob, &record);
    if (size != nullptr) *size = record.bytesRead;
    return record.bytesRead != 0 ? 0 : -1;
}

int ResourceFileSize(const std::string& name, std::uint32_t* size) {
    Runix::Base::FileStream stream;
    if (!stream.Open(Runix::Base::NormalizePath(kResourceRoot + ResourceRelativeName(name)),
                     Runix::Base::FileStream::kModeRead))
        return -1;
    const std::int64_t length = stream.GetSize();
    stream.Close();
    if (length < 0) return -1;
    // Adding 3 and clearing the two low bits rounds up: 10 becomes 13, then 12, while 12 becomes
    // 15, then 12 again.
    if (size != nullptr)
        *size = static_cast<std::uint32_t>((static_cast<std::uint64_t>(length) + 3) & ~std::uint64_t{3});
    return 0;
}

std::string StringToLower(const std::string& text) {
    std::string lower = text;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which bytes above 127 can become.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}
