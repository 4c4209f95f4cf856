/*
 * Keeps one process-wide set of services that install() replaces whole, so changing one field
 * means copying current(), editing the copy and installing it.
 */
#include "design/TranscriptMediaServices.h"

#include "messages/VideoProbe.h"

namespace zarvo {

namespace {

TranscriptMediaServices &storage()
{
    static TranscriptMediaServices services;
    return services;
}

} // namespace

const TranscriptMediaServices &TranscriptMediaServices::current()
{
    return storage();
}

void TranscriptMediaServices::install(TranscriptMediaServices services)
{
    storage() = std::move(services);
}

} // namespace zarvo
