/*
 * Opens packs on the loading worker while the caller sits in a loading wait, and creates and
 * deletes the holders that own loaded textures.
 */
#include "platform/resource/PakJobs.h"

#include "graphics/rendercore/Resources.h"
#include "platform/loading/Loading.h"
#include "platform/runix/resource/PakArchive.h"

TextureHolder* TextureHolderNew(Runix::RenderCore::Texture* texture) {
    if (texture == nullptr) return nullptr;
    auto* holder = new TextureHolder;
    holder->desc.texture = texture;
    return holder;
}

void TextureHolderDelete(TextureHolder* holder) {
    if (holder == nullptr) return;
    delete holder->desc.texture;
    delete holder;
}

void PakOpenJob(void* record) {
    auto* job = static_cast<PakOpenJobRecord*>(record);
    Runix::Resource::PakData* data = job->archive->OpenFile(job->path);
    if (job->result != nullptr) *job->result = data;
}

Runix::Resource::PakData* PakOpenByLoadingJob(Runix::Resource::PakArchive* archive, const char* path) {
    Runix::Resource::PakData* data = nullptr;
    // The record and the result pointer live on this stack frame, which works because the wait
    // returns only after the job function has returned.
    PakOpenJobRecord record{archive, path, &data};
    VKC_AsynDoByLoadingMode(PakOpenJob, &record);
    return data;
}
